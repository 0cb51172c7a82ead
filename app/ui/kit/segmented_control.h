#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QVariantAnimation;

// A row of equal choices, one of them (or none) highlighted: joined in one
// rounded bar with the chosen segment filled in the accent (period
// choosers), or as separate tiles with the chosen one tinted (duration
// tiles). A segment may carry a caption under its text. The row takes the
// focus: the arrow keys move between segments, Space or Enter chooses, a
// click chooses. The highlight moves over 150 ms.
class SegmentedControl final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SegmentedControl)

public:
    enum class Look { Joined, Tiles };

    struct Segment
    {
        QString text;
        QString caption; // under the text; may be empty
    };

    explicit SegmentedControl(QWidget *parent = nullptr);
    ~SegmentedControl() override;

    void setSegments(const QList<Segment> &segments);
    int count() const { return static_cast<int>(m_segments.size()); }
    QString textAt(int index) const;
    void setLook(Look look);
    Look look() const { return m_look; }

    // The highlighted segment, -1 for none. Setting it emits nothing.
    void setCurrentIndex(int index);
    int currentIndex() const { return m_current; }
    // The segment the keyboard is on.
    int focusIndex() const { return m_focus; }

    QRect segmentRect(int index) const;
    int segmentAt(const QPoint &pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user chose a segment (it is current by then), even the current one.
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void choose(int index);
    void moveFocus(int index);
    void updateAccessibleText();
    void paintSegment(QPainter &painter, int index, double highlight) const;

    QList<Segment> m_segments;
    Look m_look = Look::Joined;
    int m_current = -1;
    int m_previous = -1;
    int m_focus = 0;
    int m_hovered = -1;
    int m_pressed = -1;
    double m_progress = 1.0;
    QVariantAnimation *m_transition = nullptr;
};
