#pragma once

#include <QList>
#include <QMap>

#include <optional>

#include "packages/plan.h"
#include "shell/screen_scaffold.h"

class CellGridLayout;
class EmptyState;
class LoadPages;
class PackageCard;
class QPushButton;
class QScrollArea;

// Main screen of the shell: the membership packages as cards, active ones
// first and each group cheapest first; a grid of three columns on windows
// wider than 1100 pixels, two from 720, a list below. Each card's menu
// edits, switches off or on, or deletes (after asking) its package; "Add
// Package" opens the form for a new one.
class PackagesScreen final : public ScreenScaffold
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PackagesScreen)

public:
    static constexpr int kThreeColumnsAbove = 1100;
    static constexpr int kGridFrom = 720;
    static constexpr int kCellGap = 14;
    static constexpr double kThreeColumnRatio = 1.35;
    static constexpr double kTwoColumnRatio = 1.7;

    explicit PackagesScreen(QWidget *parent = nullptr);
    ~PackagesScreen() override;

    bool isLoading() const;
    QList<Plan> plans() const { return m_plans; }
    // The cards in the order shown.
    QList<PackageCard *> cards() const;
    PackageCard *cardFor(qint64 planId) const;
    // 1 for the list.
    int columns() const;

    EmptyState *emptyState() const { return m_empty; }
    QPushButton *addButton() const { return m_addButton; }
    QWidget *shownPage() const;

public slots:
    // Opens the form: a new package when plan is absent.
    void openForm(const std::optional<Plan> &plan = std::nullopt);
    void toggleActive(const Plan &plan);
    // Asks "Delete Package?" and deletes only on yes.
    void confirmDelete(const Plan &plan);

protected:
    void load() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPlans(const QList<Plan> &plans);
    void showFailedLoad(const QString &error);
    void arrangeForWidth();
    void placeAddButton();
    PackageCard *makeCard(const Plan &plan);

    QList<Plan> m_plans;
    LoadPages *m_pages = nullptr;
    EmptyState *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    CellGridLayout *m_grid = nullptr;
    QMap<qint64, PackageCard *> m_cards;
    QPushButton *m_addButton = nullptr;
};
