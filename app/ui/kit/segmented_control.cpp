/*
 * Shows a row of equal segments of which at most one is chosen, drawn either as one joined strip
 * or as separate tiles. Mouse and keyboard input end in choose, which selects through
 * setCurrentIndex and then emits activated; selecting from code does not emit it. The keyboard
 * position in m_focus is kept apart from the selection in m_current, so arrow keys can move
 * without choosing. A change of selection runs m_progress from 0 to 1, and painting uses it to
 * fade the new segment in and the previous one out. Drawing and hit testing both take their boxes
 * from segmentRect.
 */
#include "kit/segmented_control.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "kit/app_theme.h"

namespace {

constexpr int kJoinedHeight = 44;
constexpr int kJoinedInset = 4;
constexpr int kTileHeight = 60;
constexpr int kTileGap = 8;
constexpr int kRadius = AppMetrics::kRadiusInput;

// Blends the four channels separately, alpha included, so a transparent fill can fade into a solid
// one. Amounts outside 0 to 1 give the nearer end colour.
QColor mix(const QColor &from, const QColor &to, double amount)
{
    const double t = std::clamp(amount, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * t),
                            static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * t),
                            static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * t),
                            static_cast<float>(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

} // namespace

SegmentedControl::SegmentedControl(QWidget *parent)
    : QWidget(parent)
{
    // Takes focus by click as well as by Tab, which the arrow keys need.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_transition = AppMotion::tween(this, &m_progress);
    m_transition->setStartValue(0.0);
    m_transition->setEndValue(1.0);
}

SegmentedControl::~SegmentedControl() = default;

void SegmentedControl::setSegments(const QList<Segment> &segments)
{
    m_segments = segments;
    // The selection is kept by index, even if that segment now has another text, and dropped
    // without a signal when the list got too short.
    if (m_current >= count())
        m_current = -1;
    // With no segments the upper bound would be -1, which std::clamp does not allow; the focus
    // then rests at 0 and choose turns it down.
    m_focus = std::clamp(m_focus, 0, std::max(0, count() - 1));
    updateGeometry();
    updateAccessibleText();
    update();
}

QString SegmentedControl::textAt(int index) const
{
    return index >= 0 && index < count() ? m_segments.at(index).text : QString();
}

void SegmentedControl::setLook(Look look)
{
    m_look = look;
    updateGeometry();
    update();
}

void SegmentedControl::setCurrentIndex(int index)
{
    // An index outside the list clears the selection.
    const int next = index >= 0 && index < count() ? index : -1;
    if (next == m_current)
        return;
    // Remembered so that paintEvent can fade the old segment out.
    m_previous = m_current;
    m_current = next;
    // Clearing the selection leaves the keyboard position where it was.
    if (next >= 0)
        m_focus = next;
    m_transition->stop();
    const int duration = AppMotion::duration(AppMotion::kShort);
    if (duration > 0 && isVisible()) {
        m_progress = 0.0;
        m_transition->setDuration(duration);
        m_transition->start();
    } else {
        // Hidden, or with a duration of 0, the new segment is fully highlighted at once and the
        // old one not at all.
        m_progress = 1.0;
    }
    updateAccessibleText();
    update();
}

QRect SegmentedControl::segmentRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const int inset = m_look == Look::Joined ? kJoinedInset : 0;
    const int gap = m_look == Look::Joined ? 0 : kTileGap;
    const QRect area = rect().adjusted(inset, inset, -inset, -inset);
    // The index check above ensures that the count is not 0 here.
    const double width = (area.width() - gap * (count() - 1)) / static_cast<double>(count());
    // Rounding both edges, not the width, keeps joined segments free of seams. Three of them in a
    // 310 px control share 302 px: the edges fall at 0, 101, 201 and 302, giving widths of 101,
    // 100 and 101.
    const int left = area.left() + static_cast<int>(std::lround(index * (width + gap)));
    const int right = area.left() + static_cast<int>(std::lround(index * (width + gap) + width));
    return QRect(left, area.top(), right - left, area.height());
}

// Gives -1 in the gaps between tiles and on the inset of the joined strip.
int SegmentedControl::segmentAt(const QPoint &pos) const
{
    for (int i = 0; i < count(); ++i) {
        if (segmentRect(i).contains(pos))
            return i;
    }
    return -1;
}

QSize SegmentedControl::sizeHint() const
{
    const QFontMetrics metrics(AppTheme::current().font(TextStyle::LabelLarge));
    int widest = 0;
    for (const Segment &segment : m_segments)
        widest = std::max(widest, metrics.horizontalAdvance(segment.text));
    const int height = m_look == Look::Joined ? kJoinedHeight : kTileHeight;
    // The segments are equally wide, so the widest text sets the width for all of them.
    return QSize(count() * (widest + 2 * AppMetrics::kSpaceL) + 2 * kJoinedInset, height);
}

QSize SegmentedControl::minimumSizeHint() const
{
    return QSize(count() * 40, sizeHint().height());
}

// Emits activated even when the segment was already chosen. The selection is updated first, so a
// listener reads the new index.
void SegmentedControl::choose(int index)
{
    if (index < 0 || index >= count())
        return;
    m_focus = index;
    setCurrentIndex(index);
    emit activated(index);
}

// Moves the focus ring only and stops at the ends without wrapping round; Space or Enter then
// chooses.
void SegmentedControl::moveFocus(int index)
{
    m_focus = std::clamp(index, 0, std::max(0, count() - 1));
    update();
}

void SegmentedControl::updateAccessibleText()
{
    setAccessibleDescription(m_current >= 0
                                 ? m_segments.at(m_current).text + QLatin1Char(' ') + m_segments.at(m_current).caption
                                 : QString());
}

void SegmentedControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Only remembers the segment; the choice falls on release, so sliding off before letting go
    // cancels it.
    m_pressed = segmentAt(event->position().toPoint());
    update();
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const int pressed = m_pressed;
    // Reset before choose, so listeners run with the press already over.
    m_pressed = -1;
    // Without the first test, a press and release both in a gap would match as -1.
    if (pressed >= 0 && pressed == segmentAt(event->position().toPoint()))
        choose(pressed);
    update();
}

void SegmentedControl::mouseMoveEvent(QMouseEvent *event)
{
    const int hovered = segmentAt(event->position().toPoint());
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void SegmentedControl::leaveEvent(QEvent *event)
{
    m_hovered = -1;
    update();
    QWidget::leaveEvent(event);
}

// The keys handled here return without the base class, so the event stays accepted and does not
// travel on to the parent; an Enter that chooses a segment will not also reach a dialog around it.
void SegmentedControl::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        moveFocus(m_focus - 1);
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        moveFocus(m_focus + 1);
        return;
    case Qt::Key_Home:
        moveFocus(0);
        return;
    case Qt::Key_End:
        // With no segments this passes -1, which moveFocus raises to 0.
        moveFocus(count() - 1);
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        choose(m_focus);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SegmentedControl::focusInEvent(QFocusEvent *event)
{
    // Returning to the control starts from the chosen segment, not from where the arrows last
    // stood.
    if (m_current >= 0)
        m_focus = m_current;
    QWidget::focusInEvent(event);
    update();
}

void SegmentedControl::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_look == Look::Joined) {
        painter.setPen(QPen(AppColors::border(), 1));
        painter.setBrush(AppColors::surface());
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    }
    for (int i = 0; i < count(); ++i) {
        double highlight = 0.0;
        // The two highlights add up to 1: at a progress of 0.3 the new segment has 0.3 and the old
        // one 0.7.
        if (i == m_current)
            highlight = m_progress;
        else if (i == m_previous)
            highlight = 1.0 - m_progress;
        paintSegment(painter, i, highlight);
    }
}

void SegmentedControl::paintSegment(QPainter &painter, int index, double highlight) const
{
    const AppTheme &theme = AppTheme::current();
    const Segment &segment = m_segments.at(index);
    const QRectF box = QRectF(segmentRect(index)).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool joined = m_look == Look::Joined;
    // Taking the inset off the radius makes the inner corners run parallel to those of the strip.
    const double radius = joined ? kRadius - kJoinedInset : kRadius;
    // A pressed segment keeps its raised look while the button is held, even with the pointer
    // elsewhere.
    const bool hovered = index == m_hovered || index == m_pressed;

    QColor text;
    if (joined) {
        // The chosen segment is filled with the accent.
        QColor fill = hovered ? AppColors::surfaceRaised() : QColor(Qt::transparent);
        fill = mix(fill, AppColors::accent(), highlight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, radius, radius);
        text = mix(AppColors::textMuted(), AppColors::onAccent(), highlight);
    } else {
        // Tiles: the chosen one tinted, with an accent border.
        const QColor base = hovered ? AppColors::surfaceRaised() : AppColors::sidebar();
        painter.setBrush(mix(base, AppColors::tint(AppColors::accent(), 0.14), highlight));
        // The border grows from 1 to 2 px. The box shrinks by half the highlight on each side, so
        // the outer edge stays put and the extra width goes inwards.
        painter.setPen(QPen(mix(AppColors::border(), AppColors::accent(), highlight), 1 + highlight));
        painter.drawRoundedRect(box.adjusted(highlight / 2, highlight / 2, -highlight / 2, -highlight / 2), radius,
                                radius);
        text = mix(AppColors::textPrimary(), AppColors::accent(), highlight);
    }

    // Over a segment that is mostly accent an accent ring would vanish, so it changes colour past
    // the halfway point.
    if (hasFocus() && index == m_focus) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(
            QPen(joined && highlight > 0.5 ? AppColors::textPrimary() : AppColors::accent(), 2, Qt::DotLine));
        painter.drawRoundedRect(box.adjusted(2, 2, -2, -2), radius - 2, radius - 2);
    }

    // Without a caption the text takes one centred line, shortened to leave 8 px free in the box.
    if (segment.caption.isEmpty()) {
        painter.setFont(theme.font(TextStyle::LabelLarge));
        painter.setPen(text);
        const QFontMetrics metrics(painter.font());
        painter.drawText(box, Qt::AlignCenter,
                         metrics.elidedText(segment.text, Qt::ElideRight, static_cast<int>(box.width()) - 8));
        return;
    }
    const QFont main = theme.font(TextStyle::TitleLarge);
    const QFont small = theme.font(TextStyle::BodySmall);
    const QFontMetrics mainMetrics(main);
    const QFontMetrics smallMetrics(small);
    // Text and caption are centred as one block: with line heights of 24 and 16 it starts 20 px
    // above the middle.
    const double block = mainMetrics.height() + smallMetrics.height();
    const double top = box.center().y() - block / 2;
    painter.setFont(main);
    painter.setPen(text);
    painter.drawText(QRectF(box.left(), top, box.width(), mainMetrics.height()), Qt::AlignCenter, segment.text);
    painter.setFont(small);
    // The caption goes from muted to the colour of the main text as the segment becomes chosen.
    painter.setPen(mix(AppColors::textMuted(), text, highlight));
    painter.drawText(QRectF(box.left(), top + mainMetrics.height(), box.width(), smallMetrics.height()),
                     Qt::AlignCenter, segment.caption);
}
