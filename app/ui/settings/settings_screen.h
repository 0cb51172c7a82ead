#pragma once

#include "kit/background_reader.h"
#include "shell/screen_scaffold.h"

#include "shell/settings_page.h"

#include <QList>
#include <QPointer>

class CategoryButton;
class MakerCard;
class QLabel;
class QStackedLayout;
class QStackedWidget;
class Spinner;

// The settings hub: index 6 of the shell on a wide window, a page of its own
// (opened by the other screens' settings buttons) on a narrow one. Wider
// than 900 pixels it lists the six categories beside the chosen page,
// embedded; at 900 or less it is a column of cards, each opening its page
// on its own, with the badges of the grace period and the net balance and
// the maker's card.
class SettingsScreen final : public ScreenScaffold
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsScreen)

public:
    explicit SettingsScreen(QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool showsWideLayout() const;
    QString gymName() const { return m_gymName; }
    int thresholdDays() const { return m_thresholdDays; }
    double totalRevenue() const { return m_totalRevenue; }
    double totalExpenses() const { return m_totalExpenses; }

    // The tile chosen in the wide layout; -1 for none. Kept across layouts.
    int selectedIndex() const { return m_selected; }
    // The wide layout's embedded page, or nullptr.
    SettingsPage *embeddedPage() const { return m_page; }
    CategoryButton *tile(int index) const { return m_tiles.value(index); }
    CategoryButton *card(int index) const { return m_cards.value(index); }
    QString headerName() const;
    QWidget *emptyDetail() const { return m_emptyDetail; }
    Spinner *narrowSpinner() const { return m_narrowSpinner; }
    MakerCard *makerCard() const { return m_maker; }

public slots:
    // A tile of the wide layout: the category's page, embedded and loaded afresh.
    void selectCategory(int index);
    // A card of the narrow layout: the category's page over the shell.
    void openCategory(int index);

protected:
    // loadOverviewStats: the gym name, the grace period and the two sums.
    void load() override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildWide();
    QWidget *buildNarrow();
    void updateLayout();
    void showOverview();

    QStackedWidget *m_layouts = nullptr;
    QWidget *m_wide = nullptr;
    QWidget *m_narrow = nullptr;
    QLabel *m_wideName = nullptr;
    QList<CategoryButton *> m_tiles;
    QStackedLayout *m_detail = nullptr;
    QWidget *m_emptyDetail = nullptr;
    QPointer<SettingsPage> m_page;
    QStackedLayout *m_narrowStates = nullptr;
    Spinner *m_narrowSpinner = nullptr;
    QWidget *m_narrowContent = nullptr;
    QLabel *m_narrowName = nullptr;
    QList<CategoryButton *> m_cards;
    MakerCard *m_maker = nullptr;

    QString m_gymName = QStringLiteral("Loading...");
    int m_thresholdDays = 20;
    double m_totalRevenue = 0;
    double m_totalExpenses = 0;
    bool m_loading = true;
    BackgroundReader m_reader{this};
    int m_selected = -1;
};
