/*
 * Rests a modal panel against the bottom edge of its window and slides it up from below.
 * ModalOverlay supplies the panel; the two overrides give its resting place and its shift while
 * opening. The setters change the sheet's shape and then call relayout() so that the panel
 * follows.
 */
#include "kit/bottom_sheet.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "kit/app_theme.h"

namespace {

class SheetHandle final : public QWidget
{
public:
    explicit SheetHandle(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(24);
        // Clicks on the handle go through to the panel beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QSize sizeHint() const override { return QSize(36, 24); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::textHint());
        const QRectF pill((width() - 36) / 2.0, 10, 36, 4);
        painter.drawRoundedRect(pill, 2, 2);
    }
};

} // namespace

BottomSheet::BottomSheet(QWidget *anyWidgetInWindow)
    : ModalOverlay(anyWidgetInWindow)
    , m_maxWidth(AppMetrics::kSheetMaxWidth)
{
    setObjectName(QStringLiteral("bottomSheet"));
    panel()->setRadius(AppMetrics::kRadiusSheet);
    panel()->setTopOnly(true);
    m_handle = new SheetHandle(panel());
    setHeader(m_handle);
    setContentMargins(QMargins(AppMetrics::kSpaceXl, AppMetrics::kSpaceS, AppMetrics::kSpaceXl, AppMetrics::kSpaceXl));
}

void BottomSheet::setMaxSheetWidth(int width)
{
    m_maxWidth = std::max(1, width);
    relayout();
}

void BottomSheet::setHandleVisible(bool visible)
{
    m_handle->setVisible(visible);
    relayout();
}

QRect BottomSheet::panelGeometry(const QRect &area) const
{
    const int width = std::min(m_maxWidth, area.width());
    const int cap = static_cast<int>(std::floor(area.height() * kMaxHeightFraction));
    const int height = std::min(preferredPanelHeight(width), cap);
    // QRect::bottom() is top + height - 1, hence the + 1. In an 800 high area starting at 0,
    // content 900 high is capped at 720, so the sheet starts at 799 + 1 - 720 = 80.
    return QRect(area.left() + (area.width() - width) / 2, area.bottom() + 1 - height, width, height);
}

QPoint BottomSheet::openingOffset(double progress) const
{
    // Progress 0 puts the panel its full height lower, 1 at rest.
    return QPoint(0, static_cast<int>(std::lround((1.0 - progress) * panel()->height())));
}
