/*
 * Paints list rows as cards and works out where their action buttons lie. What a tile shows is
 * read from the model through its roles during painting. paint() works inwards from both edges:
 * the avatar or icon moves the left bound, then actions, trailing icon and pills move the right
 * bound, and the title lines get the width that remains. Drawing and hit testing both take the
 * button places from actionRects(), so they agree as long as they are given the same row
 * rectangle, font and orientation.
 */
#include "kit/tile_delegate.h"

#include <algorithm>

#include <QPainter>

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/avatar.h"
#include "kit/badge.h"

namespace {

constexpr int kPaddingH = 16;
constexpr int kLeadingSize = 44;
constexpr int kSpacing = 12;
constexpr int kActionHeight = 32;
constexpr int kActionPadding = 12;
constexpr int kActionIcon = 16;
constexpr int kActionGap = 6;
constexpr int kTrailingIcon = 22;

// Tile lines are single lines: a line break in the data would draw a second one.
QString textOf(const QModelIndex &index, int role)
{
    QString text = index.data(role).toString();
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QColor colorOf(const QModelIndex &index, int role, const QColor &fallback)
{
    // A role the model does not supply and a colour that is itself invalid both end in the
    // fallback.
    const QVariant value = index.data(role);
    const QColor color = value.value<QColor>();
    return value.isValid() && color.isValid() ? color : fallback;
}

TileActions actionsOf(const QModelIndex &index)
{
    // Without the role this is an empty list, which callers take as "no buttons".
    return index.data(TileRoles::Actions).value<TileActions>();
}

QFont actionFont()
{
    return AppTheme::current().font(TextStyle::LabelLarge);
}

int actionWidth(const TileAction &action, const QFontMetrics &fm)
{
    // A 50-px text with an icon gives 24 + 50 + 16 + 6 = 96. An icon alone gives 24 + 16 = 40,
    // with no gap for the missing text. paintAction() has to place its parts by the same sums.
    int width = 2 * kActionPadding + fm.horizontalAdvance(action.text);
    if (!action.icon.isEmpty()) {
        width += kActionIcon + (action.text.isEmpty() ? 0 : 6);
    }
    return width;
}

void paintAction(QPainter &painter, const QRect &rect, const TileAction &action, bool hovered)
{
    // These starting values are the Text look, an accent ink over a faint wash on hover; the cases
    // below change only what differs.
    const QColor accentWash = hovered ? AppColors::tint(AppColors::accent(), 0.08) : QColor(Qt::transparent);
    QColor fill = accentWash;
    QColor ink = AppColors::accent();
    QColor outline = Qt::transparent;
    switch (action.variant) {
    case TileAction::Variant::Filled:
        fill = hovered ? AppColors::accentHover() : AppColors::accent();
        ink = AppColors::onAccent();
        break;
    case TileAction::Variant::Danger:
        fill = AppColors::error();
        ink = AppColors::onError();
        break;
    case TileAction::Variant::Outlined:
        outline = hovered ? AppColors::accent() : AppColors::tint(AppColors::accent(), 0.5);
        break;
    case TileAction::Variant::Text:
        break;
    case TileAction::Variant::DangerText:
        fill = hovered ? AppColors::tint(AppColors::error(), 0.10) : QColor(Qt::transparent);
        ink = AppColors::error();
        break;
    }
    // The action's own colour replaces only the ink, and only where there is no solid fill behind
    // it. The other variants keep the ink chosen for them above.
    if (action.color.isValid() &&
        (action.variant == TileAction::Variant::Text || action.variant == TileAction::Variant::Outlined))
        ink = action.color;
    painter.setPen(outline.alpha() > 0 ? QPen(outline, 1) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    const QFont font = actionFont();
    const QFontMetrics fm(font);
    int x = rect.left() + kActionPadding;
    if (!action.icon.isEmpty()) {
        // QRect::center() rounds down: for a 32-px button at 0 it is 15, so the added half pixel
        // puts the icon at 7.5, nearer to the true 8.
        AppIcons::paint(painter, QRectF(x, rect.center().y() - kActionIcon / 2.0 + 0.5, kActionIcon, kActionIcon),
                        action.icon, ink);
        x += kActionIcon + 6;
    }
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRect(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     action.text);
}

} // namespace

TileDelegate::TileDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{}

QSize TileDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The row rectangle may have no width yet when the view asks, and then 400 stands in. The
    // height includes the gap that cardRect() takes off again.
    return QSize(option.rect.width() > 0 ? option.rect.width() : 400, m_tileHeight + kGap);
}

QRect TileDelegate::cardRect(const QRect &rowRect) const
{
    // The gap is split above and below the card. An odd one gives its extra pixel to the bottom: 9
    // would become 4 above and 5 below.
    return rowRect.adjusted(0, kGap / 2, 0, -(kGap - kGap / 2));
}

QList<QRect> TileDelegate::actionRects(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QList<QRect> rects;
    const TileActions actions = actionsOf(index);
    if (actions.isEmpty()) {
        return rects;
    }
    const QRect card = cardRect(option.rect);
    const QFontMetrics fm(actionFont());
    // QRect::right() is the last pixel inside, so the 1 makes this the edge just past it: a card
    // 400 wide at 0 gives 399 - 16 + 1 = 384.
    const int right = card.right() - kPaddingH + 1;
    // Stacked buttons all take the width of the widest one, and the stack is centred on the card.
    // Two of them are 2 * 32 + 6 = 70 high, so the first starts 35 above the centre.
    if (m_actionOrientation == Qt::Vertical) {
        int width = 0;
        for (const TileAction &action : actions) {
            width = std::max(width, actionWidth(action, fm));
        }
        const int total = int(actions.size()) * kActionHeight + (int(actions.size()) - 1) * kActionGap;
        int y = card.center().y() - total / 2;
        for (int i = 0; i < actions.size(); ++i) {
            rects.append(QRect(right - width, y, width, kActionHeight));
            y += kActionHeight + kActionGap;
        }
        return rects;
    }
    int x = right;
    QList<QRect> reversed;
    // In a row the last action sits at the right edge and the others follow to its left. With
    // widths 80 and 60 and an edge at 384, the second starts at 324 and the first at 324 - 8 - 80
    // = 236.
    for (auto it = actions.crbegin(); it != actions.crend(); ++it) {
        const int width = actionWidth(*it, fm);
        x -= width;
        // Prepending undoes the backward walk, so rectangle i belongs to action i in the model's
        // order. actionAt() and paint() rely on that.
        reversed.prepend(QRect(x, card.center().y() - kActionHeight / 2, width, kActionHeight));
        x -= 8;
    }
    return reversed;
}

std::optional<int> TileDelegate::actionAt(const QStyleOptionViewItem &option, const QModelIndex &index,
                                          const QPoint &pos) const
{
    const QList<QRect> rects = actionRects(option, index);
    const TileActions actions = actionsOf(index);
    for (int i = 0; i < rects.size() && i < actions.size(); ++i) {
        if (rects.at(i).contains(pos)) {
            // The caller gets the action's id, not its position. A point between two buttons or
            // elsewhere on the tile gives nullopt.
            return actions.at(i).id;
        }
    }
    return std::nullopt;
}

void TileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppTheme &theme = AppTheme::current();
    // The view uses one painter for many rows, so the opacity, pens and fonts set below must be
    // undone by the restore() at the end. An early return in between would carry them into the
    // next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.data(TileRoles::Dimmed).toBool()) {
        painter->setOpacity(0.55);
    }

    const QRect card = cardRect(option.rect);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const QColor border = hovered ? AppColors::borderStrong() : AppColors::border();
    // A border colour from the model also wins over the hover border.
    painter->setPen(QPen(colorOf(index, TileRoles::BorderColor, border), 1));
    painter->setBrush(hovered ? AppColors::surfaceRaised() : AppColors::surface());
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), AppMetrics::kRadiusTile,
                             AppMetrics::kRadiusTile);
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        // The keyboard's place in the list: the tile Enter opens.
        painter->setPen(QPen(AppColors::accent(), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), AppMetrics::kRadiusTile, AppMetrics::kRadiusTile);
    }

    int left = card.left() + kPaddingH;
    // One past the last usable pixel, so right - left is the free width with no correction.
    int right = card.right() - kPaddingH + 1;
    const int centreY = card.center().y();

    // Leading avatar or icon.
    const QString avatarName = textOf(index, TileRoles::AvatarName);
    const QString avatarPath = textOf(index, TileRoles::AvatarPath);
    const QString leadingIcon = textOf(index, TileRoles::LeadingIcon);
    const QRectF leading(left, centreY - kLeadingSize / 2.0, kLeadingSize, kLeadingSize);
    // An icon wins over an avatar. The avatar is also painted when its name is supplied but empty,
    // so that the text of such a row starts at the same place as in its neighbours.
    if (!leadingIcon.isEmpty()) {
        const QColor color = colorOf(index, TileRoles::LeadingColor, AppColors::accent());
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppColors::tint(color, 0.12));
        painter->drawRoundedRect(leading, 12, 12);
        // The 44-px square less 11 on each side leaves a 22-px icon.
        AppIcons::paint(*painter, leading.adjusted(11, 11, -11, -11), leadingIcon, color);
        left += kLeadingSize + kSpacing;
    } else if (!avatarName.isEmpty() || !avatarPath.isEmpty() || index.data(TileRoles::AvatarName).isValid()) {
        Avatar::paint(*painter, leading, avatarPath, avatarName,
                      colorOf(index, TileRoles::AvatarColor, AppColors::accent()));
        left += kLeadingSize + kSpacing;
    }

    // Right side: actions, or a trailing icon, or the badge over the trailing text.
    const QList<QRect> actions = actionRects(option, index);
    if (!actions.isEmpty()) {
        const TileActions list = actionsOf(index);
        for (int i = 0; i < actions.size(); ++i) {
            paintAction(*painter, actions.at(i), list.at(i), actions.at(i).contains(m_hoverPoint));
        }
        // Taking the minimum works for both orientations: in a row the first button reaches
        // furthest left, in a stack they all start at the same place.
        int leftmost = right;
        for (const QRect &r : actions) {
            leftmost = std::min(leftmost, r.left());
        }
        right = leftmost - kSpacing;
    }
    const QString trailingIcon = textOf(index, TileRoles::TrailingIcon);
    // The trailing icon does not replace the buttons: if both are supplied, it stands to their
    // left, because right has already moved.
    if (!trailingIcon.isEmpty()) {
        const QRectF iconRect(right - kTrailingIcon, centreY - kTrailingIcon / 2.0, kTrailingIcon, kTrailingIcon);
        AppIcons::paint(*painter, iconRect, trailingIcon,
                        colorOf(index, TileRoles::TrailingIconColor, AppColors::accent()), AppIcons::Style::Filled);
        right -= kTrailingIcon + kSpacing;
    }
    // The badge and any pills, one under the other, over the trailing text.
    TilePills pills;
    if (const QString badge = textOf(index, TileRoles::BadgeText); !badge.isEmpty()) {
        // The badge becomes the first pill, so it is measured and painted by the same loops as the
        // others.
        pills.append({badge, colorOf(index, TileRoles::BadgeColor, AppColors::accent())});
    }
    pills.append(index.data(TileRoles::Pills).value<TilePills>());
    const QString trailing = textOf(index, TileRoles::TrailingText);
    if (!pills.isEmpty() || !trailing.isEmpty()) {
        const QFont badgeFont = Badge::badgeFont();
        QFont trailingFont = theme.font(theme.fontSize(TextStyle::BodySmall), QFont::DemiBold);
        trailingFont.setStrikeOut(index.data(TileRoles::StruckOut).toBool());
        const QFontMetrics trailingMetrics(trailingFont);
        const int trailingWidth = trailing.isEmpty() ? 0 : trailingMetrics.horizontalAdvance(trailing);
        const int gap = pills.size() > 1 ? 4 : 6;
        int block = trailing.isEmpty() ? 0 : trailingMetrics.height();
        int widest = trailingWidth;
        for (const TilePill &pill : pills) {
            const QSize size = Badge::sizeFor(pill.text, badgeFont);
            // A gap is added only when something is already in the block. Two 20-px pills over a
            // 16-px text give 16 + 24 + 24 = 64, while one pill alone is just 20.
            block += size.height() + (block > 0 ? gap : 0);
            widest = std::max(widest, size.width());
        }
        int y = centreY - block / 2;
        for (const TilePill &pill : pills) {
            const QSize size = Badge::sizeFor(pill.text, badgeFont);
            Badge::paint(*painter, QRectF(right - size.width(), y, size.width(), size.height()), pill.text,
                         pill.color.isValid() ? pill.color : AppColors::accent(), badgeFont);
            // After the last pill, y is already where the trailing text goes.
            y += size.height() + gap;
        }
        if (!trailing.isEmpty()) {
            painter->setFont(trailingFont);
            painter->setPen(colorOf(index, TileRoles::TrailingColor, AppColors::textPrimary()));
            painter->drawText(QRect(right - trailingWidth - 1, y, trailingWidth + 2, trailingMetrics.height()),
                              Qt::AlignRight | Qt::AlignVCenter, trailing);
        }
        // The widest pill or text decides how much the title side loses, since they share one
        // column.
        right -= widest + kSpacing;
    }

    // Title line and subtitle.
    QString title = textOf(index, TileRoles::Title);
    // A model that fills only the standard display role still gets a title.
    if (title.isEmpty()) {
        title = textOf(index, Qt::DisplayRole);
    }
    const QString meta = textOf(index, TileRoles::TitleMeta);
    const QString subtitle = textOf(index, TileRoles::Subtitle);
    const QString detail = textOf(index, TileRoles::Detail);
    QFont titleFont = theme.font(TextStyle::TitleMedium);
    titleFont.setStrikeOut(index.data(TileRoles::StruckOut).toBool());
    const QFont metaFont = theme.font(TextStyle::LabelSmall);
    const QFont subtitleFont = theme.font(TextStyle::BodySmall);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics metaMetrics(metaFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    // The parts on both sides can use up a narrow tile; the text width then stops at 0 instead of
    // going negative.
    const int width = std::max(0, right - left);
    // Three lines stand closer together than two. With a 22-px title and 18-px lines, title and
    // subtitle take 22 + 4 + 18 = 44, and with a detail 22 + 2 + 18 + 2 + 18 = 62.
    const int lineGap = detail.isEmpty() ? 4 : 2;
    const int block = titleMetrics.height() + (subtitle.isEmpty() ? 0 : lineGap + subtitleMetrics.height()) +
                      (detail.isEmpty() ? 0 : lineGap + subtitleMetrics.height());
    const int top = centreY - block / 2;

    // The meta text keeps its full width and the title gives way. In 200 px, a 40-px meta counts
    // as 48 with its gap, so the title is cut to 152.
    const int metaWidth = meta.isEmpty() ? 0 : metaMetrics.horizontalAdvance(meta) + 8;
    const QString shownTitle = titleMetrics.elidedText(title, Qt::ElideRight, std::max(0, width - metaWidth));
    painter->setFont(titleFont);
    painter->setPen(AppColors::textPrimary());
    // Measured after the cut, so the meta text follows what is really shown and not the full
    // title.
    const int titleWidth = titleMetrics.horizontalAdvance(shownTitle);
    painter->drawText(QRect(left, top, titleWidth + 2, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      shownTitle);
    if (!meta.isEmpty()) {
        painter->setFont(metaFont);
        painter->setPen(AppColors::textHint());
        // The height is the title's, not the smaller meta font's, so both are centred on the same
        // line.
        painter->drawText(QRect(left + titleWidth + 8, top, metaWidth, titleMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, meta);
    }
    if (!subtitle.isEmpty()) {
        painter->setFont(subtitleFont);
        painter->setPen(colorOf(index, TileRoles::SubtitleColor, AppColors::textMuted()));
        painter->drawText(QRect(left, top + titleMetrics.height() + lineGap, width, subtitleMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          subtitleMetrics.elidedText(subtitle, Qt::ElideRight, width));
    }
    if (!detail.isEmpty()) {
        // Without a subtitle the detail moves up into its place. From a top of 10, with the
        // heights above, it starts at 10 + 22 + 2 + 18 + 2 = 54, or at 34 when the subtitle is
        // empty.
        const int lineTop =
            top + titleMetrics.height() + lineGap + (subtitle.isEmpty() ? 0 : subtitleMetrics.height() + lineGap);
        painter->setFont(subtitleFont);
        painter->setPen(colorOf(index, TileRoles::DetailColor, AppColors::textMuted()));
        painter->drawText(QRect(left, lineTop, width, subtitleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          subtitleMetrics.elidedText(detail, Qt::ElideRight, width));
    }
    painter->restore();
}
