/*
 * Paints a round button that shows either a photo or an add-photo placeholder. setPhotoPath stores
 * the path and asks for a repaint, and paintEvent picks the look afresh each time from the path,
 * the hover state and the focus.
 */
#include "members/photo_button.h"

#include <QPainter>

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/avatar.h"

namespace {
constexpr int kRing = 4; // room for the focus ring
constexpr int kIcon = 32;
} // namespace

PhotoButton::PhotoButton(QWidget *parent)
    : ClickableCard(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(QStringLiteral("Choose photo"));
    setAccessibleName(QStringLiteral("Photo"));
}

void PhotoButton::setPhotoPath(const QString &path)
{
    m_path = path;
    setAccessibleDescription(path.isEmpty() ? QStringLiteral("No photo") : path);
    update();
}

QSize PhotoButton::sizeHint() const
{
    // 100 + 2 * 4 gives 108 px each way, which leaves the ring 4 px on each side of the circle.
    return {kDiameter + 2 * kRing, kDiameter + 2 * kRing};
}

void PhotoButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(kRing, kRing, kDiameter, kDiameter);
    if (showsFocusRing())
        paintFocusRing(painter, rect(), width() / 2.0 - 1, AppColors::secondary());
    if (Avatar::hasPhoto(m_path)) {
        Avatar::paint(painter, circle, m_path, QString(), AppColors::accent());
        return;
    }
    painter.setPen(QPen(underMouse() ? AppColors::accent() : AppColors::tint(AppColors::accent(), 0.5), 2));
    painter.setBrush(AppColors::tint(AppColors::accent(), 0.08));
    // A 2 px pen is centred on its outline, so pulling the circle in by 1 px keeps the stroke
    // within the 100 px.
    painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    const QPointF centre = circle.center();
    AppIcons::paint(painter, QRectF(centre.x() - kIcon / 2.0, centre.y() - kIcon / 2.0, kIcon, kIcon),
                    QStringLiteral("add_a_photo"), AppColors::accent());
}
