/*
 * Draws the navigation entries of two bars, a vertical one with a brand and a footer and a
 * horizontal one, and keeps one selection per bar. Each bar's constructor turns its destinations
 * into NavItem buttons and hands them to addItem(), which files them in an exclusive QButtonGroup
 * under the destination's own index, not its place in the list. A user's click leaves the bar as
 * indexClicked. setSelectedIndex() only moves the checked mark and emits no indexClicked, so a
 * handler of that signal can call it without looping. Items read checked, hover and focus state
 * anew on each paint.
 */
#include "shell/nav_bars.h"

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/emoji_label.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kSidebarItemHeight = 46;
constexpr int kSidebarIconSize = 22;
constexpr int kSidebarLabelSize = 14;
constexpr int kBottomBarHeight = 66;
constexpr int kBottomIconSize = 24;
constexpr int kBottomLabelSize = 12;

// Indexes count from 0 and keys from 1: index 0 gives " (Ctrl+1)", index 6 gives " (Ctrl+7)". This
// is only the tooltip text; the key itself is not bound here.
QString shortcutHint(int index)
{
    return QStringLiteral(" (Ctrl+%1)").arg(index + 1);
}

QLabel *brandLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    // The transparent background lets the colour that the bar's paintEvent() fills show through
    // behind the text.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppColors::css(colour)));
    return label;
}
} // namespace

NavItem::NavItem(Kind kind, const NavDestination &destination, QWidget *parent)
    : ClickableCard(parent)
    , m_kind(kind)
    , m_destination(destination)
{
    // The checked state is the selection: the group sets it and both paint methods read it.
    setCheckable(true);
    // A click leaves the keyboard where it was; Tab reaches it.
    setFocusPolicy(Qt::TabFocus);
    // The paint methods draw m_destination.label, so a later setText() alone would not change the
    // label on screen.
    setText(destination.label);
    setToolTip(destination.label + shortcutHint(destination.index));
    setAccessibleName(destination.label);
    setObjectName(QStringLiteral("navItem%1").arg(destination.index));
}

QSize NavItem::sizeHint() const
{
    // The sidebar width less one kSpaceM on each side, matching the side margins of the item list
    // in Sidebar.
    if (m_kind == Kind::Sidebar)
        return {AppMetrics::kSidebarWidth - 2 * AppMetrics::kSpaceM, kSidebarItemHeight};
    // The width is only a starting point, since the bottom bar stretches its items equally.
    return {64, kBottomBarHeight};
}

void NavItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_kind == Kind::Sidebar)
        paintSidebar(painter);
    else
        paintBottomBar(painter);
}

void NavItem::paintSidebar(QPainter &painter)
{
    const bool selected = isChecked();
    const bool hovered = underMouse();
    // A 1-pixel pen is centred on its path, so the box is pulled in by half a pixel. For a
    // 46-pixel item it runs from 0.5 to 45.5, and the line then fills whole pixels at both edges
    // instead of blurring or being cut off.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Selection wins over hover and focus, so a selected item looks the same under the mouse.
    // Keyboard focus borrows the hover background, but the text colour below changes on hover
    // only.
    if (selected) {
        painter.setPen(QPen(AppColors::tint(AppColors::accent(), 0.35), 1));
        painter.setBrush(AppColors::tint(AppColors::accent(), 0.10));
        painter.drawRoundedRect(box, AppMetrics::kRadiusButton, AppMetrics::kRadiusButton);
    } else if (hovered || hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::surfaceRaised());
        painter.drawRoundedRect(box, AppMetrics::kRadiusButton, AppMetrics::kRadiusButton);
    }
    const int left = AppMetrics::kSpaceL;
    // Centred vertically: in a 46-pixel item the 22-pixel icon starts at 12. Dividing by 2.0 keeps
    // the half pixel when the difference is odd.
    const QRectF iconRect(left, (height() - kSidebarIconSize) / 2.0, kSidebarIconSize, kSidebarIconSize);
    AppIcons::paint(painter, iconRect, m_destination.icon, selected ? AppColors::accent() : AppColors::textMuted(),
                    selected ? AppIcons::Style::Filled : AppIcons::Style::Outlined);

    painter.setFont(AppTheme::current().font(kSidebarLabelSize, selected ? QFont::Bold : QFont::Medium));
    painter.setPen(selected ? AppColors::textSelected()
                            : (hovered ? AppColors::textPrimary() : AppColors::textMuted()));
    // Starts one kSpaceM after the icon. The width takes off that same offset and a further
    // kSpaceS, which stays free at the right edge.
    const QRect textRect(left + kSidebarIconSize + AppMetrics::kSpaceM, 0,
                         width() - left - kSidebarIconSize - AppMetrics::kSpaceM - AppMetrics::kSpaceS, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, m_destination.label);
}

void NavItem::paintBottomBar(QPainter &painter)
{
    const bool selected = isChecked();
    // Icon and label share one colour here, unlike in the sidebar, where a hovered item brightens
    // its label but not its icon.
    const QColor colour =
        selected ? AppColors::accent() : (underMouse() ? AppColors::textMuted() : AppColors::textHint());
    const int top = 11;
    if (selected) {
        // A soft pill behind the selected icon.
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::tint(AppColors::accent(), 0.12));
        // The pill reaches 3 pixels above and below the icon: the icon covers 11 to 35, the pill 8
        // to 38. Its height is 30, so a radius of 15 makes the ends fully round.
        painter.drawRoundedRect(QRectF((width() - 52) / 2.0, top - 3, 52, kBottomIconSize + 6), 15, 15);
    }
    const QRectF iconRect((width() - kBottomIconSize) / 2.0, top, kBottomIconSize, kBottomIconSize);
    AppIcons::paint(painter, iconRect, m_destination.icon, colour,
                    selected ? AppIcons::Style::Filled : AppIcons::Style::Outlined);
    painter.setFont(AppTheme::current().font(kBottomLabelSize, selected ? QFont::Bold : QFont::Medium));
    painter.setPen(colour);
    // The label begins 6 pixels under the icon, at 11 + 24 + 6 = 41, which leaves 25 of the 66
    // pixels for it.
    const QRect textRect(2, top + kBottomIconSize + 6, width() - 4, height() - top - kBottomIconSize - 6);
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, m_destination.label);
}

NavBar::NavBar(QWidget *parent)
    : QFrame(parent)
    , m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    // A click on the item that is already checked is reported too, so a receiver must expect the
    // current index again.
    connect(m_group, &QButtonGroup::idClicked, this, &NavBar::indexClicked);
}

// The index becomes the button's id in the group, so it must be unique within the bar and must not
// be -1, which asks the group to make up an id. The item is returned so that callers can add it to
// a layout in the same expression.
NavItem *NavBar::addItem(NavItem *item)
{
    m_items.append(item);
    m_group->addButton(item, item->index());
    return item;
}

void NavBar::setSelectedIndex(int index)
{
    // Checking one button is enough here, as the exclusive group unchecks the previous one.
    if (QAbstractButton *button = m_group->button(index)) {
        button->setChecked(true);
        return;
    }
    // No item for this index (Settings in the bottom bar): nothing checked.
    m_group->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted for
    // this loop and must be restored afterwards, or later clicks could leave several items
    // checked.
    for (NavItem *item : m_items)
        item->setChecked(false);
    m_group->setExclusive(true);
}

int NavBar::selectedIndex() const
{
    // Gives -1 when nothing is checked, as after setSelectedIndex() with an index that has no
    // item.
    return m_group->checkedId();
}

NavItem *NavBar::item(int index) const
{
    // Null for an index without an item, since the cast passes a null button through.
    return qobject_cast<NavItem *>(m_group->button(index));
}

Sidebar::Sidebar(const QList<NavDestination> &destinations, QWidget *parent)
    : NavBar(parent)
{
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(AppMetrics::kSidebarWidth);
    const AppTheme &theme = AppTheme::current();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 1, 0); // the right border is painted
    column->setSpacing(0);

    auto *brand = new QWidget(this);
    auto *brandRow = new QHBoxLayout(brand);
    brandRow->setContentsMargins(AppMetrics::kSpaceXl, AppMetrics::kSpaceXl, AppMetrics::kSpaceL, AppMetrics::kSpaceXl);
    brandRow->setSpacing(AppMetrics::kSpaceM);
    brandRow->addWidget(new EmojiLabel(QStringLiteral("\U0001F4AA"), theme.font(28), brand));
    auto *brandText = new QVBoxLayout;
    brandText->setSpacing(1);
    QFont name = theme.font(18, AppTheme::kHeavy);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    brandText->addWidget(brandLabel(QStringLiteral("TRAVIK"), name, AppColors::accent(), brand));
    brandText->addWidget(brandLabel(QStringLiteral("Desktop System"), theme.font(11), AppColors::textMuted(), brand));
    brandRow->addLayout(brandText);
    brandRow->addStretch(1);
    column->addWidget(brand);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(scroll);
    list->setAttribute(Qt::WA_TranslucentBackground);
    auto *items = new QVBoxLayout(list);
    items->setContentsMargins(AppMetrics::kSpaceM, AppMetrics::kSpaceXs, AppMetrics::kSpaceM, AppMetrics::kSpaceM);
    items->setSpacing(AppMetrics::kSpaceXs);
    for (const NavDestination &destination : destinations) {
        // Sets the last destination apart: with indexes 0 to 6 the divider goes above 6. The test
        // compares indexes, not positions, so a repeat of the last index would get a divider too.
        // A lone destination gets none.
        if (destination.index == destinations.constLast().index && destinations.size() > 1) {
            auto *divider = new QFrame(list);
            divider->setProperty("divider", true);
            items->addSpacing(AppMetrics::kSpaceS);
            items->addWidget(divider);
            items->addSpacing(AppMetrics::kSpaceS);
        }
        items->addWidget(addItem(new NavItem(NavItem::Kind::Sidebar, destination, list)));
    }
    items->addStretch(1);
    scroll->setWidget(list);
    // Has to follow setWidget(), which turns autoFillBackground on for the widget it is given.
    list->setAutoFillBackground(false);
    // The scroll area takes all the height between brand and footer, so in a low window only the
    // items scroll.
    column->addWidget(scroll, 1);

    auto *footer = new QWidget(this);
    auto *footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(AppMetrics::kSpaceXl, AppMetrics::kSpaceL, AppMetrics::kSpaceL,
                                     AppMetrics::kSpaceXl);
    footerColumn->setSpacing(2);
    footerColumn->addWidget(brandLabel(QStringLiteral("Powered by"), theme.font(10), AppColors::textMuted(), footer));
    footerColumn->addWidget(
        brandLabel(QStringLiteral("Quillmarsh"), theme.font(13, QFont::Bold), AppColors::accent(), footer));
    column->addWidget(footer);
}

void Sidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::sidebar());
    // Fills the one pixel column that the layout's right margin keeps clear of children.
    painter.fillRect(QRect(width() - 1, 0, 1, height()), AppColors::border());
}

BottomNavBar::BottomNavBar(const QList<NavDestination> &destinations, QWidget *parent)
    : NavBar(parent)
{
    setObjectName(QStringLiteral("bottomNavBar"));
    // The extra pixel is the border line at the top; the row's top margin of 1 leaves the items
    // their full 66 pixels.
    setFixedHeight(kBottomBarHeight + 1);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(AppMetrics::kSpaceXs, 1, AppMetrics::kSpaceXs, 0);
    row->setSpacing(0);
    for (const NavDestination &destination : destinations)
        row->addWidget(addItem(new NavItem(NavItem::Kind::BottomBar, destination, this)), 1);
}

void BottomNavBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::sidebar());
    painter.fillRect(QRect(0, 0, width(), 1), AppColors::border());
}
