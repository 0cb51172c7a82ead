#pragma once

#include <QDate>
#include <QWidget>

// A month calendar painted in the theme: a header with the month (click it
// to pick a year) and arrows, the weekday initials (Sunday first) and the
// days. Days outside [firstDate, lastDate] are greyed and cannot be chosen;
// the arrows stop at the range's months. Single mode selects one day; range
// mode picks a start with the first click and an end with the second (an
// earlier day restarts the range). The date pickers are built on it.
class CalendarGrid final : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { Single, Range };

    explicit CalendarGrid(Mode mode = Mode::Single, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    void setDateRange(const QDate &firstDate, const QDate &lastDate);
    QDate firstDate() const { return m_first; }
    QDate lastDate() const { return m_last; }
    bool isSelectable(const QDate &date) const;

    // Single mode. A date outside the range is refused (returns false).
    bool setSelectedDate(const QDate &date);
    QDate selectedDate() const { return m_selected; }

    // Range mode. end may be null while only the start is chosen.
    bool setSelectedRange(const QDate &start, const QDate &end);
    QDate rangeStart() const { return m_start; }
    QDate rangeEnd() const { return m_end; }

    // The first day of the month on show.
    QDate shownMonth() const { return m_month; }
    void setShownMonth(const QDate &anyDayOfMonth);
    bool canShowPreviousMonth() const;
    bool canShowNextMonth() const;
    void showPreviousMonth();
    void showNextMonth();
    bool isChoosingYear() const { return m_yearMode; }
    void setChoosingYear(bool choosing);

    // Where a day of the shown month is drawn (empty when not on show), and
    // the arrows: for tests and for keyboard-free automation.
    QRect dayRect(const QDate &date) const;
    QRect previousButtonRect() const;
    QRect nextButtonRect() const;
    QRect monthTitleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void selectedDateChanged(const QDate &date);
    void rangeChanged(const QDate &start, const QDate &end);
    // Double click or Enter on a day (single mode).
    void dateActivated(const QDate &date);
    void shownMonthChanged(const QDate &firstOfMonth);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QDate dateAt(const QPoint &pos) const;
    int yearAt(const QPoint &pos) const;
    QRect yearRect(int year) const;
    QRectF gridRect() const;
    QDate clampToRange(const QDate &date) const;
    void clickDay(const QDate &date);
    void paintDays(QPainter &painter);
    void paintYears(QPainter &painter);

    Mode m_mode;
    QDate m_first;
    QDate m_last;
    QDate m_month;
    QDate m_selected;
    QDate m_start;
    QDate m_end;
    QDate m_hovered;
    int m_hoveredYear = 0;
    int m_yearScroll = 0; // first row of years on show
    bool m_yearMode = false;
};
