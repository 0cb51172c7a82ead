/*
 * Paints a person's photo or initial in a circle, as a widget or straight into a delegate's
 * painter. The setters store a value and ask for a repaint; paintEvent() hands the stored values
 * to the static paint(), which gets the picture from photoPixmap() and falls back to the initial
 * when that is null. Decoded squares live in the application-wide QPixmapCache, so widgets and
 * delegates share them.
 */
#include "kit/avatar.h"

#include <algorithm>

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include "kit/app_theme.h"

namespace {

// The photo scaled to cover a square of side device pixels, centre-cropped.
QPixmap photoPixmap(const QString &path, int side)
{
    if (path.isEmpty() || side <= 0) {
        return {};
    }
    const QFileInfo info(path);
    if (!info.isFile()) {
        return {};
    }
    // The modification time is part of the key, so a photo overwritten under the same path is
    // decoded anew.
    const QString key =
        QStringLiteral("travik-avatar:%1:%2:%3").arg(path).arg(side).arg(info.lastModified().toMSecsSinceEpoch());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) {
        return cached;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    if (original.isValid()) {
        // Decode only as many pixels as are shown: phone photos are large.
        reader.setScaledSize(original.scaled(side, side, Qt::KeepAspectRatioByExpanding));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    image = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // A 4000 x 3000 photo for side 88 is scaled to 117 x 88 and cut from x = (117 - 88) / 2 = 14.
    const QRect crop((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    QPixmap pixmap = QPixmap::fromImage(image.copy(crop));
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

Avatar::Avatar(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_color(AppColors::accent())
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Avatar::setDiameter(int diameter)
{
    // Sizes below 8 are raised to 8; the constructor takes its value as given.
    m_diameter = std::max(8, diameter);
    updateGeometry();
    update();
}

void Avatar::setPhotoPath(const QString &path)
{
    m_photoPath = path;
    update();
}

void Avatar::setName(const QString &name)
{
    m_name = name;
    update();
}

void Avatar::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QString Avatar::initialOf(const QString &name)
{
    if (name.isEmpty()) {
        return QStringLiteral("?");
    }
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

bool Avatar::hasPhoto(const QString &photoPath)
{
    // Decodes at 8 pixels to keep the test cheap; the result is cached under its own key, apart
    // from the sizes shown.
    return !photoPixmap(photoPath, 8).isNull();
}

void Avatar::paint(QPainter &painter, const QRectF &rect, const QString &photoPath, const QString &name,
                   const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double side = std::min(rect.width(), rect.height());
    const QRectF circle(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    const qreal dpr = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    // Asks for device pixels, so the photo stays sharp on scaled screens: side 44 at a ratio of
    // 1.5 requests 66.
    const QPixmap photo = photoPixmap(photoPath, static_cast<int>(side * dpr));
    if (!photo.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        painter.setClipPath(clip);
        painter.drawPixmap(circle, photo, QRectF(photo.rect()));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::tint(color, 0.15));
        painter.drawEllipse(circle);
        painter.setPen(color);
        painter.setFont(AppTheme::current().font(side * 0.42, QFont::Bold));
        painter.drawText(circle, Qt::AlignCenter, initialOf(name));
    }
    painter.restore();
}

void Avatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_photoPath, m_name, m_color);
}
