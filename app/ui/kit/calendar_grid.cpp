/*
 * Paints a month of days or a scrolling list of years and turns mouse, wheel and key input into a
 * chosen date or range. One set of rectangle functions serves both painting and hit testing, so
 * what is drawn and what reacts stay in step. m_month is kept on the first day of a month within
 * the range's months, and m_first is kept no later than m_last; the clamping and the cell
 * arithmetic rely on both. m_yearMode decides which of the two views is painted and which input
 * applies. Changes of selection and month are announced by signals from the setters and
 * clickDay().
 */
#include "kit/calendar_grid.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "utils/clock.h"

namespace {
constexpr int kPadding = 8;
constexpr int kHeaderHeight = 48;
constexpr int kWeekdayHeight = 32;
constexpr int kCellHeight = 40;
constexpr int kCellWidth = 42;
// 31 days starting on a Saturday take 6 + 31 = 37 cells, more than five rows hold.
constexpr int kRows = 6;
// Smaller than a cell both ways, so the circles of neighbouring days do not touch.
constexpr int kDayDiameter = 36;
constexpr int kYearColumns = 3;
constexpr int kYearRowHeight = 48;

QDate firstOfMonth(const QDate &date)
{
    return QDate(date.year(), date.month(), 1);
}

// Sunday-first column of a day.
int columnOf(const QDate &date)
{
    // Qt numbers Monday 1 to Sunday 7, so the remainder moves Sunday to column 0 and leaves Monday
    // at 1 and Saturday at 6.
    return date.dayOfWeek() % 7;
}
} // namespace

CalendarGrid::CalendarGrid(Mode mode, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_first(1900, 1, 1)
    , m_last(2100, 12, 31)
    , m_month(firstOfMonth(Clock::today()))
{
    // Without tracking, move events come only while a button is held and the hover highlight would
    // not follow the mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CalendarGrid::sizeHint() const
{
    // 310 x 328 with the constants above.
    return QSize(2 * kPadding + 7 * kCellWidth, kHeaderHeight + kWeekdayHeight + kRows * kCellHeight + kPadding);
}

// An invalid bound falls back to 1900 or 2100, and swapped bounds are put in order. A selection
// that no longer fits is dropped without selectedDateChanged or rangeChanged, so a caller that
// mirrors it must read it again.
void CalendarGrid::setDateRange(const QDate &firstDate, const QDate &lastDate)
{
    m_first = firstDate.isValid() ? firstDate : QDate(1900, 1, 1);
    m_last = lastDate.isValid() ? lastDate : QDate(2100, 12, 31);
    if (m_last < m_first) {
        std::swap(m_first, m_last);
    }
    if (m_selected.isValid() && !isSelectable(m_selected)) {
        m_selected = {};
    }
    // One end outside the new limits drops both, so no half of an old range is left.
    if ((m_start.isValid() && !isSelectable(m_start)) || (m_end.isValid() && !isSelectable(m_end))) {
        m_start = {};
        m_end = {};
    }
    // The month on show may now lie outside the range, so it is moved to the nearest allowed one.
    setShownMonth(clampToRange(m_month));
    update();
}

// Both limits are included. A null date gives false, which lets the mouse code pass on the result
// of dateAt() unchecked.
bool CalendarGrid::isSelectable(const QDate &date) const
{
    return date.isValid() && date >= m_first && date <= m_last;
}

QDate CalendarGrid::clampToRange(const QDate &date) const
{
    if (!date.isValid()) {
        // Today is valid, so this calls itself once at most.
        return clampToRange(Clock::today());
    }
    return std::clamp(date, m_first, m_last);
}

// Shows the date's month before storing the date, so shownMonthChanged comes ahead of
// selectedDateChanged. Choosing the same date again returns true but emits no second
// selectedDateChanged.
bool CalendarGrid::setSelectedDate(const QDate &date)
{
    if (!isSelectable(date)) {
        return false;
    }
    setShownMonth(date);
    if (m_selected != date) {
        m_selected = date;
        emit selectedDateChanged(date);
    }
    update();
    return true;
}

bool CalendarGrid::setSelectedRange(const QDate &start, const QDate &end)
{
    // A null end is accepted as a range still being chosen, and an end equal to the start as a
    // range of one day. On refusal nothing changes.
    if (!isSelectable(start) || (end.isValid() && (!isSelectable(end) || end < start))) {
        return false;
    }
    m_start = start;
    m_end = end;
    setShownMonth(start);
    emit rangeChanged(m_start, m_end);
    update();
    return true;
}

void CalendarGrid::setShownMonth(const QDate &anyDayOfMonth)
{
    if (!anyDayOfMonth.isValid()) {
        return;
    }
    // The limits are cut to the first of their months too. With a range from 15 March, clamping 1
    // March against the 15th itself would leave m_month in the middle of the month.
    const QDate month = std::clamp(firstOfMonth(anyDayOfMonth), firstOfMonth(m_first), firstOfMonth(m_last));
    if (month != m_month) {
        m_month = month;
        emit shownMonthChanged(m_month);
    }
    update();
}

bool CalendarGrid::canShowPreviousMonth() const
{
    // Both sides are firsts of months, so this is false as soon as the range's first month is on
    // show, even if the range starts late in it.
    return m_month > firstOfMonth(m_first);
}

bool CalendarGrid::canShowNextMonth() const
{
    return m_month < firstOfMonth(m_last);
}

void CalendarGrid::showPreviousMonth()
{
    if (canShowPreviousMonth()) {
        setShownMonth(m_month.addMonths(-1));
    }
}

void CalendarGrid::showNextMonth()
{
    if (canShowNextMonth()) {
        setShownMonth(m_month.addMonths(1));
    }
}

void CalendarGrid::setChoosingYear(bool choosing)
{
    m_yearMode = choosing;
    if (choosing) {
        // Bring the shown year into view, one row above the middle.
        const int row = (m_month.year() - m_first.year()) / kYearColumns;
        // For 2025 in a range from 1900, 125 / 3 gives row 41 and a scroll of 39. The first rows
        // of the list keep the scroll at 0.
        m_yearScroll = std::max(0, row - 2);
    }
    update();
}

QRectF CalendarGrid::gridRect() const
{
    // The columns share the actual width, so a cell can have a fractional width; the row height is
    // fixed.
    const double cellWidth = (width() - 2.0 * kPadding) / 7.0;
    return QRectF(kPadding, kHeaderHeight + kWeekdayHeight, cellWidth * 7, kRows * kCellHeight);
}

QRect CalendarGrid::dayRect(const QDate &date) const
{
    if (m_yearMode || !date.isValid() || firstOfMonth(date) != m_month) {
        return {};
    }
    // Cells are counted from the top left, after the blanks before the 1st. March 2025 starts on a
    // Saturday, column 6: the 1st has index 6 (row 0, last column), the 2nd index 7 (row 1, column
    // 0) and the 31st index 36 (row 5, column 1).
    const int index = columnOf(m_month) + date.day() - 1;
    const QRectF grid = gridRect();
    const double cellWidth = grid.width() / 7.0;
    return QRectF(grid.left() + (index % 7) * cellWidth, grid.top() + (index / 7) * kCellHeight, cellWidth, kCellHeight)
        .toRect();
}

QRect CalendarGrid::previousButtonRect() const
{
    return QRect(width() - kPadding - 80, 6, 36, 36);
}

QRect CalendarGrid::nextButtonRect() const
{
    return QRect(width() - kPadding - 40, 6, 36, 36);
}

QRect CalendarGrid::monthTitleRect() const
{
    return QRect(kPadding, 6, width() / 2, 36);
}

// The inverse of dayRect(). A null date means no day there: outside the grid, on a blank cell, or
// while years are shown.
QDate CalendarGrid::dateAt(const QPoint &pos) const
{
    const QRectF grid = gridRect();
    if (m_yearMode || !grid.contains(pos)) {
        return {};
    }
    const int column = static_cast<int>((pos.x() - grid.left()) / (grid.width() / 7.0));
    const int row = static_cast<int>((pos.y() - grid.top()) / kCellHeight);
    // In March 2025, row 1 and column 0 give 7 + 0 - 6 + 1 = 2. Blanks before the 1st come out
    // below 1, those after the end above the month's length.
    const int day = row * 7 + column - columnOf(m_month) + 1;
    if (day < 1 || day > m_month.daysInMonth()) {
        return {};
    }
    return QDate(m_month.year(), m_month.month(), day);
}

// Rows are relative to the scroll, so a year scrolled out above gets a negative row and a
// rectangle over the header. Callers have to filter those out. From 1900 with a scroll of 39, 2025
// has index 125: row 41 - 39 = 2, column 2.
QRect CalendarGrid::yearRect(int year) const
{
    const int index = year - m_first.year();
    const int row = index / kYearColumns - m_yearScroll;
    const int column = index % kYearColumns;
    const double cellWidth = (width() - 2.0 * kPadding) / kYearColumns;
    return QRectF(kPadding + column * cellWidth, kHeaderHeight + row * kYearRowHeight, cellWidth, kYearRowHeight)
        .toRect();
}

// Returns 0 when no year is under the point.
int CalendarGrid::yearAt(const QPoint &pos) const
{
    for (int year = m_first.year(); year <= m_last.year(); ++year) {
        const QRect r = yearRect(year);
        // Years scrolled up behind the header still have rectangles there and must not react to
        // the mouse.
        if (r.top() >= kHeaderHeight && r.contains(pos)) {
            return year;
        }
    }
    return 0;
}

void CalendarGrid::clickDay(const QDate &date)
{
    if (!isSelectable(date)) {
        return;
    }
    if (m_mode == Mode::Single) {
        setSelectedDate(date);
        return;
    }
    // A click starts a new range when there is no start, when the range is already complete, or
    // when the day is before the start. Clicking the 10th and 15th gives 10 to 15, and a third
    // click on the 20th leaves only a start on the 20th. Clicking the 10th twice gives a range of
    // one day.
    if (!m_start.isValid() || m_end.isValid() || date < m_start) {
        m_start = date;
        m_end = {};
    } else {
        m_end = date;
    }
    // The end is null here after a first click, so receivers must expect a half chosen range.
    emit rangeChanged(m_start, m_end);
    update();
}

void CalendarGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QDate hovered = dateAt(pos);
    const int year = m_yearMode ? yearAt(pos) : 0;
    const bool overButton = previousButtonRect().contains(pos) || nextButtonRect().contains(pos) ||
                            monthTitleRect().contains(pos) || isSelectable(hovered) || year != 0;
    setCursor(overButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Repaints only when another day or year is under the mouse, not on each move.
    if (hovered != m_hovered || year != m_hoveredYear) {
        m_hovered = hovered;
        m_hoveredYear = year;
        update();
    }
}

void CalendarGrid::leaveEvent(QEvent *event)
{
    m_hovered = {};
    m_hoveredYear = 0;
    update();
    QWidget::leaveEvent(event);
}

void CalendarGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint pos = event->position().toPoint();
    // The title is tested before the mode, because it both opens and closes the year list. The
    // arrows are tested only while days are shown.
    if (monthTitleRect().contains(pos)) {
        setChoosingYear(!m_yearMode);
    } else if (m_yearMode) {
        if (const int year = yearAt(pos); year != 0) {
            // The chosen year may not contain the shown month within the range. With a range from
            // 15 March 2020, going from January 2021 to 2020 gives 1 January, which is clamped to
            // 15 March, and March is shown.
            setShownMonth(clampToRange(QDate(year, m_month.month(), 1)));
            setChoosingYear(false);
        }
    } else if (previousButtonRect().contains(pos)) {
        showPreviousMonth();
    } else if (nextButtonRect().contains(pos)) {
        showNextMonth();
    } else {
        // Beside the days dateAt() gives a null date, which clickDay() ignores.
        clickDay(dateAt(pos));
    }
}

// Qt sends a release before the double click, so the day is normally selected already and
// setSelectedDate() then emits no further change; dateActivated is the new information.
void CalendarGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QDate date = dateAt(event->position().toPoint());
    if (m_mode == Mode::Single && isSelectable(date)) {
        setSelectedDate(date);
        emit dateActivated(date);
    }
}

void CalendarGrid::keyPressEvent(QKeyEvent *event)
{
    if (m_mode != Mode::Single || m_yearMode) {
        QWidget::keyPressEvent(event);
        return;
    }
    // With nothing selected the keys move from today, or from the nearest end of the range if
    // today is outside it.
    const QDate from = m_selected.isValid() ? m_selected : clampToRange(Clock::today());
    QDate to;
    switch (event->key()) {
    case Qt::Key_Left:
        to = from.addDays(-1);
        break;
    case Qt::Key_Right:
        to = from.addDays(1);
        break;
    case Qt::Key_Up:
        to = from.addDays(-7);
        break;
    case Qt::Key_Down:
        to = from.addDays(7);
        break;
    case Qt::Key_PageUp:
        // addMonths() shortens the day where needed: a month back from 31 March is the last day of
        // February.
        to = from.addMonths(-1);
        break;
    case Qt::Key_PageDown:
        to = from.addMonths(1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_selected.isValid()) {
            emit dateActivated(m_selected);
            return;
        }
        break;
    default:
        break;
    }
    // A date still null means the key is not for the calendar. It goes to the base class, which
    // leaves it to the parent, such as Esc for a dialog.
    if (!to.isValid()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A step past the range stops at its end: Down from three days before the last date selects
    // the last date.
    setSelectedDate(clampToRange(to));
}

void CalendarGrid::wheelEvent(QWheelEvent *event)
{
    // One notch of a common wheel is 120. Positive is away from the user, which leads to earlier
    // months or years.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        return;
    }
    if (m_yearMode) {
        const int rows = (m_last.year() - m_first.year()) / kYearColumns + 1;
        const int visible = (height() - kHeaderHeight) / kYearRowHeight;
        // 1900 to 2100 makes 200 / 3 + 1 = 67 rows. At a height of 328, 280 / 48 = 5 rows fit, so
        // the scroll ends at 62.
        m_yearScroll = std::clamp(m_yearScroll - steps, 0, std::max(0, rows - visible));
        update();
    } else if (steps > 0) {
        showPreviousMonth();
    } else {
        showNextMonth();
    }
}

void CalendarGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = AppTheme::current();

    // Header: "March 2025 ▾" and the month arrows.
    const QRect title = monthTitleRect();
    painter.setFont(theme.font(TextStyle::TitleMedium));
    painter.setPen(AppColors::textPrimary());
    // A fixed locale keeps the month name in English whatever the system's language.
    const QString month =
        QLocale(QLocale::English, QLocale::UnitedStates).toString(m_month, QStringLiteral("MMMM yyyy"));
    const QRect textRect = title.adjusted(8, 0, 0, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, month);
    // Measured with the font set above, so that the expand icon follows directly after the text.
    const int textWidth = painter.fontMetrics().horizontalAdvance(month);
    AppIcons::paint(painter, QRectF(textRect.left() + textWidth + 4, title.center().y() - 10, 20, 20),
                    m_yearMode ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), AppColors::textMuted());
    if (!m_yearMode) {
        const auto arrow = [&](const QRect &r, const QString &icon, bool enabled) {
            AppIcons::paint(painter, QRectF(r.center().x() - 11, r.center().y() - 11, 22, 22), icon,
                            enabled ? AppColors::textPrimary() : AppColors::tint(AppColors::textHint(), 0.6));
        };
        arrow(previousButtonRect(), QStringLiteral("chevron_left"), canShowPreviousMonth());
        arrow(nextButtonRect(), QStringLiteral("chevron_right"), canShowNextMonth());
    }

    if (m_yearMode) {
        paintYears(painter);
    } else {
        paintDays(painter);
    }
}

void CalendarGrid::paintDays(QPainter &painter)
{
    const AppTheme &theme = AppTheme::current();
    const QRectF grid = gridRect();
    const double cellWidth = grid.width() / 7.0;

    painter.setFont(theme.font(TextStyle::LabelSmall));
    painter.setPen(AppColors::textHint());
    const QString initials[] = {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("W"),
                                QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("S")};
    for (int column = 0; column < 7; ++column) {
        painter.drawText(QRectF(grid.left() + column * cellWidth, kHeaderHeight, cellWidth, kWeekdayHeight),
                         Qt::AlignCenter, initials[column]);
    }

    const QDate today = Clock::today();
    const QFont dayFont = theme.font(TextStyle::BodyMedium);
    const QFont strongFont = theme.font(theme.fontSize(TextStyle::BodyMedium), QFont::Bold);
    const bool rangeComplete = m_start.isValid() && m_end.isValid();
    for (int day = 1; day <= m_month.daysInMonth(); ++day) {
        const QDate date(m_month.year(), m_month.month(), day);
        // m_month is the month being drawn and years are not shown here, so dayRect() is never
        // empty.
        const QRectF cell = dayRect(date);
        const QRectF circle(cell.center().x() - kDayDiameter / 2.0, cell.center().y() - kDayDiameter / 2.0,
                            kDayDiameter, kDayDiameter);
        const bool selectable = isSelectable(date);
        const bool isEnd = m_mode == Mode::Range && (date == m_start || date == m_end);
        const bool selected = (m_mode == Mode::Single && date == m_selected) || isEnd;

        // The band joining a range's ends, drawn under the circles.
        if (m_mode == Mode::Range && rangeComplete && date >= m_start && date <= m_end && m_start != m_end) {
            QRectF band(cell.left(), circle.top(), cell.width(), circle.height());
            // At the ends the band covers only the half of the cell that faces the range; the
            // circle hides its straight edge.
            if (date == m_start) {
                band.setLeft(cell.center().x());
            }
            if (date == m_end) {
                band.setRight(cell.center().x());
            }
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppColors::tint(AppColors::accent(), 0.14));
            painter.drawRect(band);
        }

        // The previous day's number left its text pen set, which would outline this circle.
        painter.setPen(Qt::NoPen);
        if (selected) {
            painter.setBrush(AppColors::accent());
            painter.drawEllipse(circle);
        } else if (selectable && date == m_hovered) {
            painter.setBrush(AppColors::surfaceRaised());
            painter.drawEllipse(circle);
        }
        if (date == today && !selected) {
            painter.setBrush(Qt::NoBrush);
            // A pen 1 wide is centred on the path, so the inset of 0.5 keeps the ring inside the
            // circle's area.
            painter.setPen(QPen(AppColors::accent(), 1));
            painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        }

        QColor ink = AppColors::textPrimary();
        // Tested first, so a day outside the range is grey even if it is today.
        if (!selectable) {
            ink = AppColors::tint(AppColors::textHint(), 0.7);
        } else if (selected) {
            ink = AppColors::onAccent();
        } else if (date == today) {
            ink = AppColors::accent();
        }
        painter.setFont(selected || date == today ? strongFont : dayFont);
        painter.setPen(ink);
        painter.drawText(cell, Qt::AlignCenter, QString::number(day));
    }
}

void CalendarGrid::paintYears(QPainter &painter)
{
    const AppTheme &theme = AppTheme::current();
    painter.setClipRect(QRect(0, kHeaderHeight, width(), height() - kHeaderHeight));
    for (int year = m_first.year(); year <= m_last.year(); ++year) {
        const QRect r = yearRect(year);
        // The loop runs over the whole range, but only rows on show are painted. The row just
        // above the list spans 0 to 47 and is skipped.
        if (r.bottom() < kHeaderHeight || r.top() > height()) {
            continue;
        }
        const QRectF pill(r.center().x() - 36, r.center().y() - 18, 72, 36);
        const bool current = year == m_month.year();
        painter.setPen(Qt::NoPen);
        if (current) {
            painter.setBrush(AppColors::accent());
            painter.drawRoundedRect(pill, 18, 18);
        } else if (year == m_hoveredYear) {
            painter.setBrush(AppColors::surfaceRaised());
            painter.drawRoundedRect(pill, 18, 18);
        }
        painter.setFont(theme.font(theme.fontSize(TextStyle::BodyMedium), current ? QFont::Bold : QFont::Normal));
        painter.setPen(current ? AppColors::onAccent() : AppColors::textPrimary());
        painter.drawText(pill, Qt::AlignCenter, QString::number(year));
    }
}
