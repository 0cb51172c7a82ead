#pragma once

#include "kit/modal_overlay.h"

// A modal sheet rising from the bottom of its host window: a dimmed scrim,
// at most 600 wide and centred, top corners rounded, as tall as its content
// or, past 90 % of the window's height, scrolling. A click on the scrim or
// Esc rejects it. Typical use:
//
//   auto *sheet = new BottomSheet(this);
//   sheet->setAttribute(Qt::WA_DeleteOnClose);
//   sheet->setContent(form);              // form calls sheet->accept()
//   connect(sheet, &QDialog::finished, this, [this](int result) { ... });
//   sheet->open();
class BottomSheet : public ModalOverlay
{
    Q_OBJECT
public:
    static constexpr double kMaxHeightFraction = 0.9;

    explicit BottomSheet(QWidget *anyWidgetInWindow);

    void setMaxSheetWidth(int width);
    int maxSheetWidth() const { return m_maxWidth; }
    // The grab handle at the top (shown by default).
    void setHandleVisible(bool visible);

protected:
    QRect panelGeometry(const QRect &area) const override;
    QPoint openingOffset(double progress) const override;

private:
    QWidget *m_handle = nullptr;
    int m_maxWidth = 600;
};
