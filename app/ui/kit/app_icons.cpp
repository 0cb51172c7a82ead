/*
 * Turns bundled SVG files into single-colour icons. The drawing functions build a resource path
 * and end in renderTinted, either directly or, for a QIcon, later through TintedIconEngine when Qt
 * asks for pixels. Results are kept at three levels: parsed SVGs by path, finished pixmaps in Qt's
 * pixmap cache, and icons by name, style and colour. The static maps have no lock, so calls belong
 * on the GUI thread.
 */
#include "kit/app_icons.h"

#include <memory>

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace {

// Parses a path once and keeps the outcome, failures too, so a missing file gives null again
// without another read. The map owns the renderer; callers must not delete it.
QSvgRenderer *rendererFor(const QString &path)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto it = renderers.find(path);
    if (it == renderers.end()) {
        auto renderer = std::make_shared<QSvgRenderer>(path);
        it = renderers.insert(path, renderer);
    }
    return it.value()->isValid() ? it.value().get() : nullptr;
}

// Renders the SVG at size device pixels and replaces every painted pixel's
// colour with color, keeping its coverage.
QPixmap renderTinted(const QString &path, const QColor &color, const QSize &size)
{
    if (size.isEmpty()) {
        return {};
    }
    // The colour goes in with its alpha, so normal and disabled variants get separate entries. The
    // size is in device pixels, so 24 at ratio 2 and 48 at ratio 1 share one.
    const QString key = QStringLiteral("travik-icon:%1:%2:%3x%4")
                            .arg(path)
                            .arg(color.rgba(), 8, 16)
                            .arg(size.width())
                            .arg(size.height());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) {
        return cached;
    }
    QSvgRenderer *renderer = rendererFor(path);
    if (renderer == nullptr) {
        return {};
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the SourceIn step needs the unpainted ones at alpha
    // 0.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is moved into the pixmap.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        // The fill is scaled by the alpha already there: an edge pixel at alpha 128 takes an
        // opaque colour at alpha 128, and an empty one stays empty.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

struct IconSpec
{
    QString path;
    QColor color;
};

class TintedIconEngine final : public QIconEngine
{
public:
    TintedIconEngine(IconSpec off, IconSpec on)
        : m_off(std::move(off))
        , m_on(std::move(on))
    {}

    QIconEngine *clone() const override { return new TintedIconEngine(m_off, m_on); }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const IconSpec &icon = state == QIcon::On ? m_on : m_off;
        QColor color = icon.color;
        if (mode == QIcon::Disabled) {
            // Scales the alpha the colour already has, so 0.5 becomes 0.2.
            color.setAlphaF(color.alphaF() * 0.4f);
        }
        return renderTinted(icon.path, color, size);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal dpr = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        // A 20x20 rect at ratio 1.5 is rendered at 30x30 pixels, so the SVG stays sharp instead of
        // being scaled up.
        QPixmap pm = pixmap((QSizeF(rect.size()) * dpr).toSize(), mode, state);
        // Changes only this copy; the cached pixmap keeps its own ratio.
        pm.setDevicePixelRatio(dpr);
        painter->drawPixmap(rect, pm);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }

    bool isNull() override { return rendererFor(m_off.path) == nullptr; }

    QString key() const override { return QStringLiteral("TintedIconEngine"); }

private:
    IconSpec m_off;
    IconSpec m_on;
};

QString styleFolder(AppIcons::Style style)
{
    return style == AppIcons::Style::Filled ? QStringLiteral("filled") : QStringLiteral("outlined");
}

} // namespace

namespace AppIcons {

QString resourcePath(const QString &name, Style style)
{
    return QStringLiteral(":/travik/icons/%1/%2.svg").arg(styleFolder(style), name);
}

bool exists(const QString &name, Style style)
{
    return QFile::exists(resourcePath(name, style));
}

QIcon icon(const QString &name, const QColor &color, Style style)
{
    static QHash<QString, QIcon> cache;
    const QString key = QStringLiteral("%1/%2/%3").arg(styleFolder(style), name).arg(color.rgba(), 8, 16);
    auto it = cache.find(key);
    if (it == cache.end()) {
        const IconSpec tinted{resourcePath(name, style), color};
        // QIcon takes ownership of the engine. Both states get the same spec, so checking a button
        // does not change this icon.
        it = cache.insert(key, QIcon(new TintedIconEngine(tinted, tinted)));
    }
    return it.value();
}

QIcon toggleIcon(const QString &name, const QColor &offColor, const QColor &onColor)
{
    // Each call makes a new engine, but the rendered pixmaps are still shared through the pixmap
    // cache.
    return QIcon(new TintedIconEngine({resourcePath(name, Style::Outlined), offColor},
                                      {resourcePath(name, Style::Filled), onColor}));
}

QPixmap pixmap(const QString &name, const QColor &color, int size, Style style, qreal devicePixelRatio)
{
    const int devicePixels = qRound(size * devicePixelRatio);
    QPixmap pm = renderTinted(resourcePath(name, style), color, QSize(devicePixels, devicePixels));
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color, Style style)
{
    const qreal dpr = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize devicePixels = (rect.size() * dpr).toSize();
    QPixmap pm = renderTinted(resourcePath(name, style), color, devicePixels);
    if (pm.isNull()) {
        return;
    }
    pm.setDevicePixelRatio(dpr);
    painter.drawPixmap(rect.topLeft(), pm);
}

} // namespace AppIcons
