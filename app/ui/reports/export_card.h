#pragma once

#include <QFrame>

#include <array>

#include "export/export_job.h"

class Chip;
class LinearProgress;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The reports screen's export card: a choice of format (CSV, the default, or
// an Excel workbook) and one row per export ("Export Members List", "Export
// Fees Record", "Export Attendance"). The file is written on a worker
// (ExportJob) while the window goes on: the row shows a progress bar with the
// rows written and a cancel button, and the other rows wait, disabled, with a
// line saying why. The finished file goes to the share facility; a failure
// shows a red message bar.
class ExportCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExportCard)

public:
    explicit ExportCard(QWidget *parent = nullptr);

    ExportFormat format() const;
    void setFormat(ExportFormat format);
    bool isExporting() const;

public slots:
    // In the chosen format; does nothing while an export runs.
    void startExport(ExportKind kind);
    void cancelExport();

private:
    static constexpr int kRowCount = 3;

    QPushButton *addRow(ExportKind kind, const QString &text);
    void onStarted(ExportKind kind, ExportFormat format);
    void onProgress(qint64 written, qint64 total);
    void onFinishing();
    void onFinished(const QString &path, qint64 shortenedTexts);
    void onFailed(const QString &message);
    void onCancelled();
    void showIdle();
    void setBusy(bool busy);

    ExportJob *m_job = nullptr;
    QVBoxLayout *m_layout = nullptr;
    Chip *m_csv = nullptr;
    Chip *m_excel = nullptr;
    std::array<QPushButton *, kRowCount> m_buttons{};
    QWidget *m_progress = nullptr;
    LinearProgress *m_bar = nullptr;
    QLabel *m_caption = nullptr;
    QToolButton *m_cancel = nullptr;
    ExportFormat m_runningFormat = ExportFormat::Csv;
};
