/*
 * Paints one plan by hand and reports menu choices as signals, changing no stored data itself.
 * layoutFor() computes the rectangles that the painting, the text wrapping and the full-mode
 * height read, so measuring and drawing agree. Compact mode pins the amounts strip to the bottom
 * of a given height and fits the description above it; full mode stacks downwards and lets the
 * text decide the height. A changed plan comes in through setPlan(), which refreshes menu, size
 * and picture, and fades the opacity when the active state flips.
 */
#include "packages/package_card.h"

#include <algorithm>
#include <cmath>

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTextLayout>
#include <QToolButton>

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/badge.h"
#include "kit/tone_menu.h"
#include "utils/formatters.h"

namespace {

constexpr int kPadding = 18;
constexpr int kIconBox = 44;
constexpr int kIconGap = 14;
constexpr int kMenuSize = 36;
constexpr int kSectionGap = 12;
constexpr int kStripHeight = 58;
constexpr int kStripPadding = 12;
constexpr int kCompactLines = 2;
constexpr int kTagGap = 8;

// The fonts are fetched from the theme at each use, not stored, so measuring and painting both
// follow the current theme.
QFont nameFont()
{
    return AppTheme::current().font(TextStyle::TitleLarge);
}

QFont durationFont()
{
    return AppTheme::current().font(TextStyle::BodySmall);
}

QFont descriptionFont()
{
    return AppTheme::current().font(TextStyle::BodyMedium);
}

} // namespace

// No layout manager is used: resizeEvent() places the button and the rest is painted. updateMenu()
// has to wait until both toggle actions and the button exist, as it uses all three.
PackageCard::PackageCard(const Plan &plan, QWidget *parent)
    : QWidget(parent)
    , m_plan(plan)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    m_menu = new ToneMenu(this);
    QAction *edit = m_menu->addToneAction(tr("Edit"), QStringLiteral("edit"));
    // One of the two shows, as the package is on or off.
    m_deactivateAction = m_menu->addToneAction(tr("Deactivate"), QStringLiteral("block"));
    m_activateAction = m_menu->addToneAction(tr("Activate"), QStringLiteral("check_circle"));
    QAction *remove = m_menu->addToneAction(tr("Delete"), QStringLiteral("delete"), AppColors::error());
    connect(edit, &QAction::triggered, this, &PackageCard::editRequested);
    // Both toggle actions send the same signal. The card keeps its look until setPlan() brings the
    // changed plan.
    connect(m_deactivateAction, &QAction::triggered, this, &PackageCard::toggleActiveRequested);
    connect(m_activateAction, &QAction::triggered, this, &PackageCard::toggleActiveRequested);
    connect(remove, &QAction::triggered, this, &PackageCard::deleteRequested);

    m_menuButton = new QToolButton(this);
    m_menuButton->setIcon(AppIcons::icon(QStringLiteral("more_vert"), AppColors::textMuted()));
    m_menuButton->setFixedSize(kMenuSize, kMenuSize);
    m_menuButton->setCursor(Qt::PointingHandCursor);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setMenu(m_menu);

    // The effect covers the whole widget, menu button included. It starts at the settled value, so
    // a new card does not fade in.
    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(targetOpacity());
    setGraphicsEffect(m_opacity);
    m_fade = new QPropertyAnimation(m_opacity, "opacity", this);
    m_fade->setEasingCurve(QEasingCurve::InOutQuad);
    updateMenu();
}

PackageCard::~PackageCard() = default;

// Menu, size and painting follow at once, border colour and tag included; only the opacity takes
// time.
void PackageCard::setPlan(const Plan &plan)
{
    // Read before the assignment, which overwrites the old state that the comparison below needs.
    const bool wasActive = m_plan.isActive;
    m_plan = plan;
    updateMenu();
    updateGeometry();
    update();
    if (wasActive == plan.isActive)
        return;
    m_fade->stop();
    const int duration = AppMotion::duration(kFadeMs);
    if (duration > 0 && isVisible()) {
        m_fade->setDuration(duration);
        // Starting from the opacity of the moment lets a toggle during a running fade turn round
        // without a jump: stopped at 0.7 on the way to 0.5, it runs from 0.7 back to 1.0.
        m_fade->setStartValue(m_opacity->opacity());
        m_fade->setEndValue(targetOpacity());
        m_fade->start();
    } else {
        // A hidden card or a zero duration gets no animation, so the final value must be set here
        // or the old opacity would stay.
        m_opacity->setOpacity(targetOpacity());
    }
}

void PackageCard::updateMenu()
{
    m_deactivateAction->setVisible(m_plan.isActive);
    m_activateAction->setVisible(!m_plan.isActive);
    m_menuButton->setToolTip(tr("Package options"));
    // The accessible name contains the package name, so it has to be renewed with the plan.
    m_menuButton->setAccessibleName(tr("Options for %1").arg(m_plan.name));
}

void PackageCard::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    updateGeometry();
    update();
}

QString PackageCard::durationText() const
{
    const int months = m_plan.durationMonths;
    return QString::number(months) + QStringLiteral(" month") + (months >= 2 ? QStringLiteral("s") : QString()) +
           QStringLiteral(" membership");
}

// A fee of 2000 with a joining fee of 500 gives three entries, the last 2500; without a joining
// fee there is just the first. paintStrip() copes with either count.
QList<PackageCard::Amount> PackageCard::amounts() const
{
    QList<Amount> amounts{{tr("Monthly Fee"), CurrencyFormatter::format(m_plan.price), AppColors::accent()}};
    if (m_plan.joiningFee > 0) {
        amounts.append({tr("Joining Fee"), CurrencyFormatter::format(m_plan.joiningFee), AppColors::amber()});
        amounts.append({tr("Total (1st mo.)"), CurrencyFormatter::format(m_plan.price + m_plan.joiningFee),
                        AppColors::textPrimary()});
    }
    return amounts;
}

double PackageCard::targetOpacity() const
{
    return m_plan.isActive ? 1.0 : kInactiveOpacity;
}

double PackageCard::opacity() const
{
    return m_opacity->opacity();
}

// Breaks the text into lines no wider than width. A lineLimit of 0 or less means no limit; empty
// text or a width of 0 or less gives no lines.
QStringList PackageCard::wrap(const QString &text, int width, int lineLimit) const
{
    QStringList lines;
    if (text.isEmpty() || width <= 0)
        return lines;
    QString flowing = text;
    // QTextLayout breaks at the line separator character, not at a newline. One character replaces
    // one, so the layout's positions stay valid in the flowing text.
    flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const QFont font = descriptionFont();
    const QFontMetrics metrics(font);
    QTextLayout layout(flowing, font);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With a limit of 2 this is reached once one line is stored. elidedText() returns text
        // that fits unchanged, so a short last line gets no ellipsis.
        if (lineLimit > 0 && lines.size() == lineLimit - 1) {
            // The last line allowed takes the rest, cut with an ellipsis.
            QString rest = flowing.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            const QString elided = metrics.elidedText(rest, Qt::ElideRight, width);
            lines.append(elided);
            break;
        }
        // Trimming drops the space or line separator at which the line was broken.
        lines.append(flowing.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

int PackageCard::descriptionHeight(int width, int lineLimit) const
{
    const QStringList lines = wrap(m_plan.description, width, lineLimit);
    return static_cast<int>(lines.size()) * QFontMetrics(descriptionFont()).lineSpacing();
}

// The height matters only in compact mode, where the strip is placed from the bottom. Full mode
// works from the top down, so heightForWidth() can call this without knowing the height yet.
PackageCard::CardGeometry PackageCard::layoutFor(int width, int height) const
{
    CardGeometry g;
    const QFontMetrics nameMetrics(nameFont());
    const QFontMetrics durationMetrics(durationFont());
    const QFontMetrics descriptionMetrics(descriptionFont());

    g.icon = QRectF(kPadding, kPadding, kIconBox, kIconBox);
    const double textLeft = g.icon.right() + kIconGap;
    // The text ends short of the menu button. At width 320 this is 270, the name box runs from 76
    // to 262, and the button starts at 274.
    const double textRight = width - kPadding - kMenuSize + 4;
    const double block = nameMetrics.height() + 2 + durationMetrics.height();
    // Name and duration are centred on the icon as one block.
    const double textTop = g.icon.center().y() - block / 2;
    g.name = QRectF(textLeft, textTop, std::max(0.0, textRight - textLeft - kTagGap), nameMetrics.height());
    g.duration = QRectF(textLeft, g.name.bottom() + 2, g.name.width(), durationMetrics.height());

    const double innerWidth = std::max(0, width - 2 * kPadding);
    const double descriptionTop = g.icon.bottom() + kSectionGap;
    if (m_compact) {
        g.strip = QRectF(kPadding, height - kPadding - kStripHeight, innerWidth, kStripHeight);
        // As many lines as fit above the strip, two at most.
        const double room = g.strip.top() - kSectionGap - descriptionTop;
        // Example with a line spacing of 20 and a height of 202: the strip starts at 126, the room
        // is 126 - 12 - 74 = 40, so two lines fit. Negative room in a very low card is clamped to
        // 0.
        g.descriptionLineLimit =
            std::clamp(static_cast<int>(room / descriptionMetrics.lineSpacing()), 0, kCompactLines);
        // wrap() reads 0 as no limit, so a limit of 0 asks for one line here and the std::min
        // below brings the height back to 0.
        const int lines = static_cast<int>(
            wrap(m_plan.description, static_cast<int>(innerWidth), std::max(1, g.descriptionLineLimit)).size());
        g.description = QRectF(kPadding, descriptionTop, innerWidth,
                               std::min(lines, g.descriptionLineLimit) * descriptionMetrics.lineSpacing());
    } else {
        const int described = descriptionHeight(static_cast<int>(innerWidth), 0);
        g.description = QRectF(kPadding, descriptionTop, innerWidth, described);
        // Without a description the strip starts 16 below the icon, at 78, so no gap is left for
        // an empty block.
        const double stripTop = described > 0 ? g.description.bottom() + kSectionGap + 2 : g.icon.bottom() + 16;
        g.strip = QRectF(kPadding, stripTop, innerWidth, kStripHeight);
    }
    return g;
}

QStringList PackageCard::descriptionLines() const
{
    const CardGeometry g = layoutFor(width(), height());
    // In compact mode 0 means that no line fits, but wrap() would take it as no limit and return
    // the whole text.
    if (m_compact && g.descriptionLineLimit == 0)
        return {};
    return wrap(m_plan.description, static_cast<int>(g.description.width()), m_compact ? g.descriptionLineLimit : 0);
}

// The compact height reserves both description lines whether or not they are used, so it is the
// same for every plan and width. In full mode the height comes from where the strip ends plus the
// bottom padding: 136 + 18 = 154 without a description.
int PackageCard::heightForWidth(int width) const
{
    if (m_compact)
        return kPadding + kIconBox + kSectionGap + kCompactLines * QFontMetrics(descriptionFont()).lineSpacing() +
               kSectionGap + kStripHeight + kPadding;
    return static_cast<int>(std::ceil(layoutFor(width, 0).strip.bottom())) + kPadding;
}

QSize PackageCard::sizeHint() const
{
    return QSize(320, heightForWidth(320));
}

QSize PackageCard::minimumSizeHint() const
{
    // The smallest height, 150, holds icon and strip only; layoutFor() then finds no room for
    // description lines.
    return QSize(200, kPadding + kIconBox + kSectionGap + kStripHeight + kPadding);
}

void PackageCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Moved by hand on each resize. At width 320 the button lands at 274, 22, its middle level
    // with the icon's at 40.
    m_menuButton->move(width() - kPadding - kMenuSize + 8, kPadding + (kIconBox - kMenuSize) / 2);
}

void PackageCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const CardGeometry g = layoutFor(width(), height());

    // The half-pixel inset centres the one-pixel border on whole pixels, so it stays sharp and is
    // not clipped at the widget's edge.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(m_plan.isActive ? AppColors::tint(AppColors::accent(), 0.35) : AppColors::border(), 1));
    painter.setBrush(AppColors::surface());
    painter.drawRoundedRect(card, AppMetrics::kRadiusCard, AppMetrics::kRadiusCard);

    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::tint(AppColors::accent(), 0.12));
    painter.drawRoundedRect(g.icon, 12, 12);
    AppIcons::paint(painter, g.icon.adjusted(10, 10, -10, -10), QStringLiteral("fitness_center"), AppColors::accent());

    // The name, cut to leave room for the tag of an inactive package.
    const QFont name = nameFont();
    const QFontMetrics nameMetrics(name);
    const QString tag = tr("Inactive");
    const QSize tagSize = m_plan.isActive ? QSize() : Badge::sizeFor(tag);
    // A name box of 186 with a tag 50 wide leaves 186 - 50 - 8 = 128 for the name. An active
    // package keeps the full width.
    const int nameRoom = static_cast<int>(g.name.width()) - (m_plan.isActive ? 0 : tagSize.width() + kTagGap);
    const QString shownName = nameMetrics.elidedText(m_plan.name, Qt::ElideRight, std::max(0, nameRoom));
    painter.setFont(name);
    painter.setPen(AppColors::textPrimary());
    painter.drawText(g.name, Qt::AlignLeft | Qt::AlignVCenter, shownName);
    if (!m_plan.isActive) {
        // The tag follows the text as shown, after any cut, so it sits right behind a short name
        // and still fits behind a long one.
        const double left = g.name.left() + nameMetrics.horizontalAdvance(shownName) + kTagGap;
        const QRectF tagRect(left, g.name.center().y() - tagSize.height() / 2.0, tagSize.width(), tagSize.height());
        Badge::paint(painter, tagRect, tag, AppColors::error());
    }

    painter.setFont(durationFont());
    painter.setPen(AppColors::textMuted());
    painter.drawText(
        g.duration, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(durationFont()).elidedText(durationText(), Qt::ElideRight, static_cast<int>(g.duration.width())));

    const QStringList lines = descriptionLines();
    if (!lines.isEmpty()) {
        painter.setFont(descriptionFont());
        painter.setPen(AppColors::textMuted());
        // The same line spacing sized the description block in layoutFor(), so the drawn lines
        // fill exactly that block.
        const int spacing = QFontMetrics(descriptionFont()).lineSpacing();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            painter.drawText(
                QRectF(g.description.left(), g.description.top() + i * spacing, g.description.width(), spacing),
                Qt::AlignLeft | Qt::AlignVCenter, lines.at(i));
        }
    }
    paintStrip(painter, g.strip);
}

// Picks the largest value font at which the amounts fit side by side, then spreads them from edge
// to edge. If even the smallest is too wide, the columns are shrunk and their texts elided.
void PackageCard::paintStrip(QPainter &painter, const QRectF &strip) const
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::sidebar());
    painter.drawRoundedRect(strip, AppMetrics::kRadiusInput, AppMetrics::kRadiusInput);

    const AppTheme &theme = AppTheme::current();
    const QFont captionFont = theme.font(TextStyle::LabelSmall);
    const QFontMetrics captionMetrics(captionFont);
    const QList<Amount> shown = amounts();
    const QRectF inner = strip.adjusted(kStripPadding, 0, -kStripPadding, 0);

    // The amounts at their full width, spread over the strip; a narrow card
    // takes the next smaller type before anything is cut.
    QFont valueFont;
    QList<int> widths;
    double needed = 0;
    // Each try overwrites font, widths and sum. After the loop they belong to the first style that
    // fitted, or to the last one if none did.
    for (const TextStyle style : {TextStyle::TitleMedium, TextStyle::TitleSmall, TextStyle::LabelSmall}) {
        valueFont = theme.font(style);
        valueFont.setWeight(QFont::DemiBold);
        const QFontMetricsF metrics(valueFont);
        const QFontMetricsF captions(captionFont);
        widths.clear();
        needed = 0;
        for (const Amount &amount : shown) {
            // Rounded up with a pixel to spare, or the text would be cut by its own fraction.
            const int width = static_cast<int>(std::ceil(std::max(captions.horizontalAdvance(amount.caption),
                                                                  metrics.horizontalAdvance(amount.value)))) +
                              1;
            widths.append(width);
            needed += width;
        }
        // Counts the smallest gaps between the columns, one fewer than there are columns.
        needed += kStripPadding * (shown.size() - 1);
        if (needed <= inner.width())
            break;
    }
    const QFontMetrics valueMetrics(valueFont);
    // Spare width is shared among the gaps. Three columns of 80 need 240 + 24 = 264; in 300 each
    // gap becomes 36 / 2 + 12 = 30 and the last column ends at the right edge. A single amount has
    // no gap, which also avoids dividing by zero.
    const double gap =
        shown.size() > 1
            ? std::max<double>(kStripPadding, (inner.width() - needed) / (shown.size() - 1) + kStripPadding)
            : 0.0;
    // Columns and gaps shrink by the same factor. If 264 is needed and 198 is there, the scale is
    // 0.75: columns of 60 and gaps of 9 fill the 198.
    const double scale = needed > inner.width() ? inner.width() / needed : 1.0;
    const double block = captionMetrics.height() + 2 + valueMetrics.height();
    const double top = strip.center().y() - block / 2;
    double left = inner.left();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const Amount &amount = shown.at(i);
        const int room = static_cast<int>(widths.at(i) * scale);
        painter.setFont(captionFont);
        painter.setPen(theme.color(TextStyle::LabelSmall));
        painter.drawText(QRectF(left, top, room, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         captionMetrics.elidedText(amount.caption, Qt::ElideRight, room));
        painter.setFont(valueFont);
        painter.setPen(amount.color);
        painter.drawText(QRectF(left, top + captionMetrics.height() + 2, room, valueMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, valueMetrics.elidedText(amount.value, Qt::ElideRight, room));
        left += room + gap * scale;
    }
}
