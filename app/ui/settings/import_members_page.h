#pragma once

#include "shell/settings_page.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "import/member_import.h"

class ImportPreviewModel;
class LinearProgress;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QTableView;
class QThread;
class QToolButton;

// Brings an existing register in from an .xlsx or CSV file: choose the file,
// give each of its columns a field (or skip it), see every row checked, then
// import the good rows on a worker thread with progress and cancel. The end
// says how many came in and how many were skipped, and the skipped rows can
// be saved as CSV to fix and import again. A failure shows a red bar and the
// data stays as it was: the import writes all of its rows or none.
class ImportMembersPage final : public SettingsPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportMembersPage)

public:
    explicit ImportMembersPage(bool embedded, QWidget *parent = nullptr);
    // Stops a running import (nothing is written) and waits for its thread.
    ~ImportMembersPage() override;

    bool isReading() const { return m_reading; }
    bool isImporting() const { return m_thread != nullptr; }
    QString fileName() const;
    const ImportPreview &preview() const;
    QList<ImportField> mapping() const { return m_mapping; }
    // The field combo box of a column of the file.
    QComboBox *fieldBox(int column) const { return m_fieldBoxes.value(column); }
    ImportPreviewModel *previewModel() const { return m_model; }
    QTableView *previewView() const { return m_view; }
    QLabel *summaryLabel() const { return m_summary; }
    QLabel *resultLabel() const { return m_result; }
    QLabel *progressLabel() const { return m_caption; }
    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *importButton() const { return m_import; }
    QToolButton *cancelButton() const { return m_cancel; }
    QPushButton *saveSkippedButton() const { return m_saveSkipped; }
    std::optional<ImportOutcome> outcome() const { return m_outcome; }

    // Rows written between two progress updates at most; tests lower it to
    // see the import part way.
    void setProgressStep(int rows) { m_progressStep = std::max(1, rows); }
    // For tests: called on the worker with the rows written so far, before
    // the import asks whether to go on; it may wait there.
    void setWorkerPause(std::function<void(qint64 done)> pause) { m_workerPause = std::move(pause); }

public slots:
    // Asks the file dialog for a file and reads it on a worker.
    void chooseFile();
    // Reads path, as chooseFile does after the dialog.
    void loadFile(const QString &path);
    void setField(int column, ImportField field);
    void startImport();
    void cancelImport();
    void saveSkippedRows();

signals:
    // The file is read and checked, or could not be (the bar says why).
    void fileLoaded();
    // Reached whatever end: imported, cancelled or failed.
    void importEnded();

private:
    void buildMapping();
    void recheck();
    void showPreview();
    void setBusy(bool busy);
    void onProgress(qint64 done, qint64 total);
    void onImported(const ImportOutcome &outcome);
    void onImportFailed(const QString &message);

    QPushButton *m_choose = nullptr;
    QLabel *m_file = nullptr;
    QFrame *m_mappingCard = nullptr;
    QGridLayout *m_mappingGrid = nullptr;
    QList<QComboBox *> m_fieldBoxes;
    QFrame *m_previewCard = nullptr;
    QLabel *m_summary = nullptr;
    ImportPreviewModel *m_model = nullptr;
    QTableView *m_view = nullptr;
    QPushButton *m_import = nullptr;
    QWidget *m_progress = nullptr;
    LinearProgress *m_bar = nullptr;
    QLabel *m_caption = nullptr;
    QToolButton *m_cancel = nullptr;
    QFrame *m_resultCard = nullptr;
    QLabel *m_result = nullptr;
    QLabel *m_backupNote = nullptr;
    QPushButton *m_saveSkipped = nullptr;

    QString m_path;
    ImportTable m_table;
    QList<ImportField> m_mapping;
    ImportGym m_gym;
    std::optional<ImportOutcome> m_outcome;
    ImportPreview m_skippedFrom; // the headers the skipped rows are saved under
    bool m_reading = false;
    int m_progressStep = 200;
    std::function<void(qint64)> m_workerPause;
    std::unique_ptr<QThread> m_thread;
    std::atomic_bool m_cancelRequested = false;
};
