#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPointer>

class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

// A rounded card drawn in the surface colour with a 1-px border. Each corner
// can be rounded or square (sheets round only their top corners).
class RoundedPanel final : public QWidget
{
    Q_OBJECT
public:
    explicit RoundedPanel(QWidget *parent = nullptr);

    void setRadius(int radius);
    void setTopOnly(bool topOnly);
    int radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_radius = 16;
    bool m_topOnly = false;
};

// Base of the modal surfaces (bottom sheets, dialogs): a frameless,
// translucent dialog that covers its host window, dims it with a scrim and
// places a rounded panel holding an optional header, the caller's content
// (scrolling when taller than the room) and an optional footer. A click on the
// scrim or Esc rejects it unless dismissal is turned off. Results are those
// of QDialog: finished(int), accepted(), rejected(), result(); open() shows
// it window-modal without blocking, exec() blocks.
//
// Where the desktop does not composite translucent windows (X11 without a
// compositing manager) the see-through scrim would show black: the overlay
// is then opaque and paints a picture of its host window under the scrim,
// taken when it opens and whenever the host is resized or moved.
class ModalOverlay : public QDialog
{
    Q_OBJECT
public:
    ~ModalOverlay() override;

    // The caller's widget; the overlay takes ownership. It sits inside the
    // content margins (24 at the sides by default) and scrolls when taller
    // than the panel can be.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    void setContentMargins(const QMargins &margins);

    void setBarrierDismissible(bool dismissible) { m_barrierDismissible = dismissible; }
    bool isBarrierDismissible() const { return m_barrierDismissible; }

    QWidget *host() const { return m_host; }
    // True when it paints the host's picture under the scrim itself.
    bool drawsBackdrop() const { return m_opaque; }
    RoundedPanel *panel() const { return m_panel; }
    // True when the content is taller than the room it has and scrolls.
    bool isContentScrolling() const;

    // Re-measures the content and places the panel (runs by itself when the
    // content's layout or the host's size changes).
    void relayout();

protected:
    explicit ModalOverlay(QWidget *anyWidgetInWindow);

    // Where the panel goes inside the overlay's rect, given the height the
    // panel would like at a width (preferredPanelHeight).
    virtual QRect panelGeometry(const QRect &area) const = 0;
    int preferredPanelHeight(int width) const;
    // The panel's slide offset while opening, for a progress 0..1.
    virtual QPoint openingOffset(double progress) const;

    void setHeader(QWidget *header);
    void setFooter(QWidget *footer);
    QVBoxLayout *panelLayout() const { return m_panelLayout; }

    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syncToHost();
    void takeBackdrop();
    void placePanel();

    QPointer<QWidget> m_host;
    RoundedPanel *m_panel = nullptr;
    QVBoxLayout *m_panelLayout = nullptr;
    QWidget *m_header = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_contentBox = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_footer = nullptr;
    QVariantAnimation *m_opening = nullptr;
    double m_progress = 1.0;
    bool m_barrierDismissible = true;
    bool m_pressOnScrim = false;
    // Chosen when built, as translucency cannot change once the window exists.
    bool m_opaque = false;
    QPixmap m_backdrop;
};
