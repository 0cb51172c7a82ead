#include "kit/load_pages.h"

#include <QVBoxLayout>

#include <utility>

#include "kit/empty_state.h"
#include "kit/message_bar.h"
#include "kit/progress.h"

namespace {
constexpr int kSpinnerSize = 32;
} // namespace

LoadPages::LoadPages(const QString &failedTitle, QWidget *parent)
    : QStackedWidget(parent)
{
    m_spinner = new QWidget(this);
    auto *spinnerLayout = new QVBoxLayout(m_spinner);
    spinnerLayout->addWidget(new Spinner(kSpinnerSize, m_spinner), 0, Qt::AlignCenter);
    addWidget(m_spinner);

    m_failed = EmptyState::forFailedLoad(failedTitle, this);
    connect(m_failed.data(), &EmptyState::actionTriggered, this, &LoadPages::retryRequested);
    addWidget(m_failed);
    setCurrentWidget(m_spinner);
}

void LoadPages::startLoading()
{
    m_loading = true;
    if (!m_loaded)
        setCurrentWidget(m_spinner);
}

EmptyState *LoadPages::failedView() const
{
    return m_failed;
}

void LoadPages::showLoaded(QWidget *page)
{
    m_loading = false;
    setCurrentWidget(page);
    if (m_loaded)
        return;
    m_loaded = true;
    // Neither shows again: a stack sized to fit them would leave a gap
    // under short pages (in a dialog as tall as its content, say). The
    // failed view may be the sender of the retry that got here.
    m_spinner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    if (m_failed) {
        removeWidget(m_failed);
        m_failed->deleteLater();
        m_failed = nullptr;
    }
}

void LoadPages::showFailed(const QString &error, const QString &barText)
{
    // What was shown stays; only a first load that failed has nothing to keep.
    m_loading = false;
    if (!m_loaded && m_failed) {
        m_failed->setMessage(error);
        setCurrentWidget(m_failed);
    }
    // Pages loading before they are placed in their window say so once shown.
    if (isVisible())
        MessageBar::showError(this, barText);
    else
        m_unshownError = barText;
}

void LoadPages::showEvent(QShowEvent *event)
{
    QStackedWidget::showEvent(event);
    if (!m_unshownError.isEmpty())
        MessageBar::showError(this, std::exchange(m_unshownError, QString()));
}
