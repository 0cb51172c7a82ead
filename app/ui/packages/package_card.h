#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include "packages/plan.h"

class QGraphicsOpacityEffect;
class QPainter;
class QPropertyAnimation;
class QToolButton;
class ToneMenu;

// One package on the packages screen: its icon, name (with a red
// "Inactive" tag when switched off), duration and description, a menu
// (Edit, Deactivate or Activate, Delete) and a strip of its amounts. An
// active card has a green-tinted border; an inactive one is drawn at half
// opacity, the change animated over 200 ms.
class PackageCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PackageCard)

public:
    struct Amount
    {
        QString caption;
        QString value;
        QColor color;
    };

    static constexpr double kInactiveOpacity = 0.5;
    static constexpr int kFadeMs = 200;

    explicit PackageCard(const Plan &plan, QWidget *parent = nullptr);
    ~PackageCard() override;

    const Plan &plan() const { return m_plan; }
    // The same package read again: the look follows, the opacity animated.
    void setPlan(const Plan &plan);

    // In the grid the description stops after two lines; in the list it is
    // shown in full and the card is as tall as it needs.
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }

    // "1 month membership", "3 months membership".
    QString durationText() const;
    QString description() const { return m_plan.description; }
    // "Monthly Fee", and with a joining fee above 0 "Joining Fee" and
    // "Total (1st mo.)".
    QList<Amount> amounts() const;
    // The opacity the card settles at.
    double targetOpacity() const;
    double opacity() const;
    // The lines of the description as drawn at the card's width.
    QStringList descriptionLines() const;

    QToolButton *menuButton() const { return m_menuButton; }
    ToneMenu *menu() const { return m_menu; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void editRequested();
    void toggleActiveRequested();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct CardGeometry
    {
        QRectF icon;
        QRectF name;
        QRectF duration;
        QRectF description;
        QRectF strip;
        int descriptionLineLimit = 0; // 0: no limit
    };
    CardGeometry layoutFor(int width, int height) const;
    int descriptionHeight(int width, int lineLimit) const;
    QStringList wrap(const QString &text, int width, int lineLimit) const;
    void paintStrip(QPainter &painter, const QRectF &strip) const;
    void updateMenu();

    Plan m_plan;
    bool m_compact = true;
    QToolButton *m_menuButton = nullptr;
    ToneMenu *m_menu = nullptr;
    QAction *m_deactivateAction = nullptr;
    QAction *m_activateAction = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QPropertyAnimation *m_fade = nullptr;
};
