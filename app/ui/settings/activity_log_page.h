#pragma once

#include "shell/settings_page.h"

#include <QAbstractListModel>
#include <QDate>
#include <QList>

#include <optional>
#include <utility>

#include "activity/activity_log.h"

class ExportJob;
class QLabel;
class QPushButton;
class SearchField;
class TileListView;

// The log's rows as tiles: the detail, then the action and the time.
class ActivityLogModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActivityLogModel)

public:
    explicit ActivityLogModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setEntries(const QList<ActivityLog::Entry> &entries);
    const QList<ActivityLog::Entry> &entries() const { return m_entries; }

private:
    QList<ActivityLog::Entry> m_entries;
};

// Settings → Activity Log: every change made in the program, newest first,
// narrowed by a search and a date range, and exported whole as CSV or Excel
// (the file goes to the share facility, as the other exports do). Read
// only: the program never edits the log.
class ActivityLogPage final : public SettingsPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActivityLogPage)

public:
    // The newest this many rows show; the search and the dates reach the rest.
    static constexpr int kShown = 500;

    explicit ActivityLogPage(bool embedded, QWidget *parent = nullptr);

    ActivityLogModel *model() const { return m_model; }
    SearchField *searchField() const { return m_search; }
    QPushButton *rangeButton() const { return m_range; }
    QPushButton *clearRangeButton() const { return m_clearRange; }
    QPushButton *csvButton() const { return m_csv; }
    QPushButton *excelButton() const { return m_excel; }
    QLabel *summaryLabel() const { return m_summary; }
    ExportJob *exportJob() const { return m_job; }

    void setSearch(const QString &text);
    // nullopt: every day.
    void setRange(const std::optional<std::pair<QDate, QDate>> &range);

protected:
    void load() override;

private:
    void startExport(bool excel);
    void setExporting(bool exporting);

    ActivityLogModel *m_model = nullptr;
    SearchField *m_search = nullptr;
    QPushButton *m_range = nullptr;
    QPushButton *m_clearRange = nullptr;
    QPushButton *m_csv = nullptr;
    QPushButton *m_excel = nullptr;
    QLabel *m_summary = nullptr;
    TileListView *m_list = nullptr;
    ExportJob *m_job = nullptr;
    QString m_query;
    std::optional<std::pair<QDate, QDate>> m_dates;
};
