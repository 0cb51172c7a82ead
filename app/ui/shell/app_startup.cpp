/*
 * Shows a loading view, opens the database and then swaps in either the main shell or an error
 * view with a retry button. The first attempt runs in steps driven by paint events: the bare
 * loading bar is drawn, showBrand() loads the fonts and puts the brand in, that frame is drawn,
 * and attemptOpening() does the blocking work. A timer stands in when no paint comes.
 * m_waitingForPaint makes sure one paint or one timeout moves the sequence on, and state() is
 * worked out from m_loading and m_errorText, which must be set before showState() is called.
 */
#include "shell/app_startup.h"

#include "backup/auto_backup_service.h"
#include "database/database_helper.h"
#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/emoji_label.h"
#include "kit/message_bar.h"
#include "kit/progress.h"
#include "shell/main_nav.h"
#include "utils/database_error.h"
#include "utils/guard.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {
constexpr int kEmojiSize = 64;
constexpr int kBrandSize = 36;
constexpr int kErrorTitleSize = 22;
constexpr int kErrorTextSize = 11;
constexpr int kFailedColumnWidth = 500;
// Long enough to read a folder path.
constexpr int kAttentionMs = 12'000;
// DM Sans's line height for its pixel size, near enough for the brand's
// place before the font is in.
constexpr double kLineHeight = 1.31;

EmojiLabel *emojiLabel(const QString &emoji, QWidget *parent)
{
    auto *label = new EmojiLabel(emoji, AppTheme::current().font(kEmojiSize), parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *colouredLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(colour)));
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

AppStartup::AppStartup(MainNav::ScreenFactory screens, QWidget *parent)
    : QWidget(parent)
    , m_screens(std::move(screens))
    , m_views(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("appStartup"));
    m_loadingView = buildLoadingView();
    m_views->addWidget(m_loadingView);
    // The filter is how this class learns that the loading view is being painted; without it each
    // step would wait for the timer.
    m_loadingView->installEventFilter(this);
    // A window that is never painted (hidden, minimised) still opens.
    m_notPainted = new QTimer(this);
    m_notPainted->setSingleShot(true);
    // Milliseconds without a paint after which the opening goes ahead regardless.
    m_notPainted->setInterval(200);
    connect(m_notPainted, &QTimer::timeout, this, [this] {
        if (m_waitingForPaint) {
            // Nothing is drawn: no frame to wait for before the opening.
            if (!m_brandShown)
                showBrand();
            // showBrand() has just set the flag and restarted the timer to wait for another frame.
            // Both are undone here, or a later paint or timeout would open the database a second
            // time.
            m_waitingForPaint = false;
            m_notPainted->stop();
            attemptOpening();
        }
    });
    // Puts the loading view in front. The signal it emits reaches no outside receiver, since
    // nobody can connect before the constructor returns.
    showState();
    startAttempt();
}

AppStartup::State AppStartup::state() const
{
    // Loading takes precedence: neither the error text nor its absence means anything until an
    // attempt has ended.
    if (m_loading)
        return State::Loading;
    return m_errorText ? State::Failed : State::Ready;
}

void AppStartup::retry()
{
    // Ignores calls while an attempt is running or after the shell is up, so a double click on the
    // button starts one attempt.
    if (state() != State::Failed)
        return;
    m_loading = true;
    // The old error goes before the new attempt, because a text left here would make state()
    // report Failed even after a successful opening.
    m_errorText.reset();
    showState();
    startAttempt();
}

void AppStartup::startAttempt()
{
    // Opening takes the event loop for a moment: once the loading view has
    // been drawn, so the user sees it meanwhile. The timers go with this
    // screen, so a removed screen attempts nothing.
    m_waitingForPaint = true;
    // start() on a running timer begins the interval anew, so an earlier wait can't cut this one
    // short.
    m_notPainted->start();
}

bool AppStartup::eventFilter(QObject *watched, QEvent *event)
{
    // Later paints of the same view, such as the progress bar's animation may cause, find the flag
    // cleared and pass through.
    if (watched == m_loadingView && event->type() == QEvent::Paint && m_waitingForPaint) {
        m_waitingForPaint = false;
        m_notPainted->stop();
        // The filter runs before the view has handled its paint event, so the next step is queued
        // instead of called; a direct call would block before the frame is drawn. On a retry the
        // brand is already in place and the opening follows the first paint.
        QTimer::singleShot(0, this, m_brandShown ? &AppStartup::attemptOpening : &AppStartup::showBrand);
    }
    return QWidget::eventFilter(watched, event);
}

void AppStartup::showBrand()
{
    // The first frame is the loading bar alone: the typeface and the emoji
    // font load only now, then the brand is drawn before the opening.
    m_brandShown = true;
    AppTheme::loadFonts();
    m_brandEmoji->setFont(AppTheme::current().font(kEmojiSize));
    m_brandName->setFont(AppTheme::current().font(kBrandSize, AppTheme::kHeavy));
    // The emoji and the name are exchanged in the same way, each for the box that kept its place
    // in the column.
    for (auto [place, brand] : {std::pair<QWidget *, QWidget *>(m_brandEmojiPlace, m_brandEmoji),
                                std::pair<QWidget *, QWidget *>(m_brandNamePlace, m_brandName)}) {
        // replaceWidget() hands back the layout item of the removed box, which the caller must
        // delete. The box itself is still a child of the loading view and is deleted separately.
        delete m_loadingView->layout()->replaceWidget(place, brand);
        place->deleteLater();
        brand->show();
    }
    m_brandEmojiPlace = nullptr;
    m_brandNamePlace = nullptr;
    // Waits for one more frame, this time with the brand in it. m_brandShown is now set, so the
    // next paint leads to attemptOpening() and not back here.
    m_waitingForPaint = true;
    m_notPainted->start();
}

void AppStartup::attemptOpening()
{
    // An error from either call ends in failed(), so a backup service that can't start also keeps
    // the shell closed. A retry then runs both calls again.
    const bool opened = Guard::guarded(
        QStringLiteral("Initialization error: "),
        [] {
            DatabaseHelper::instance().database();
            AutoBackupService::instance().start();
        },
        [this](const QString &error) { failed(error); });
    // failed() has already switched to the error view.
    if (!opened)
        return;
    // The shell has to be created and added to the stack before showState(), which now finds the
    // state Ready and makes m_mainNav the current view.
    m_loading = false;
    m_mainNav = new MainNav(m_screens, this);
    m_views->addWidget(m_mainNav);
    showState();
    // Every start until a good backup is made again.
    std::optional<QString> attention;
    // No error handler is given: if the state can't be read, attention stays empty and the app
    // goes on without the message.
    Guard::guarded(QStringLiteral("Backup state unreadable: "),
                   [&attention] { attention = AutoBackupService::attentionText(); });
    if (attention)
        MessageBar::showError(this, *attention, kAttentionMs);
}

void AppStartup::failed(const QString &error)
{
    // The view is kept for later failures, which just replace its text. It must exist before the
    // text is set, because buildFailedView() creates m_errorLabel.
    if (m_failedView == nullptr) {
        // Built only when needed: most starts never show it.
        m_failedView = buildFailedView();
        m_views->addWidget(m_failedView);
    }
    m_errorText = error;
    m_errorLabel->setText(error);
    m_loading = false;
    showState();
}

void AppStartup::showState()
{
    // The view for the state must already have been built: failed() and attemptOpening() see to
    // that for theirs, the constructor for the loading view.
    switch (state()) {
    case State::Loading:
        m_views->setCurrentWidget(m_loadingView);
        break;
    case State::Failed:
        m_views->setCurrentWidget(m_failedView);
        break;
    case State::Ready:
        m_views->setCurrentWidget(m_mainNav);
        break;
    }
    emit stateChanged(state());
}

QWidget *AppStartup::buildLoadingView()
{
    auto *view = new QWidget(this);
    view->setObjectName(QStringLiteral("startupLoading"));
    auto *column = new QVBoxLayout(view);
    column->setSpacing(0);
    column->addStretch(1);
    // The brand goes in once the fonts are (showBrand): until then plain
    // boxes of about its size hold its place, so the first frame measures no
    // text and the bar stays where it is.
    auto *emoji = new EmojiLabel(QStringLiteral("\U0001F4AA"), QFont(), view);
    emoji->setAlignment(Qt::AlignCenter);
    m_brandEmoji = emoji;
    m_brandEmoji->hide();
    m_brandName = colouredLabel(QStringLiteral("Travik"), QFont(), AppColors::accent(), view);
    m_brandName->hide();
    // Rounds up so that the box is not shorter than the estimated line: a pixel size of 64 gives
    // 83.84 and so 84, a size of 36 gives 47.16 and so 48.
    const auto placeholder = [view](int pixelSize) {
        auto *box = new QWidget(view);
        box->setFixedHeight(static_cast<int>(std::ceil(pixelSize * kLineHeight)));
        return box;
    };
    // Reads just the requested pixel size from the font and measures no text with it.
    m_brandEmojiPlace = placeholder(AppTheme::current().font(kEmojiSize).pixelSize());
    m_brandNamePlace = placeholder(AppTheme::current().font(kBrandSize, AppTheme::kHeavy).pixelSize());
    column->addWidget(m_brandEmojiPlace);
    column->addSpacing(12);
    column->addWidget(m_brandNamePlace);
    column->addSpacing(32);
    auto *bar = new LinearProgress(view);
    bar->setFixedSize(180, 3);
    column->addWidget(bar, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

QWidget *AppStartup::buildFailedView()
{
    auto *view = new QWidget(this);
    view->setObjectName(QStringLiteral("startupFailed"));
    auto *outer = new QHBoxLayout(view);
    outer->setContentsMargins(32, 32, 32, 32);

    auto *columnBox = new QWidget(view);
    // A maximum, not a fixed width, so the column can still shrink in a narrow window.
    columnBox->setMaximumWidth(kFailedColumnWidth);
    auto *column = new QVBoxLayout(columnBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(emojiLabel(QStringLiteral("\u26A0\uFE0F"), columnBox));
    column->addSpacing(16);
    column->addWidget(colouredLabel(QStringLiteral("Database Connection Error"),
                                    AppTheme::current().font(kErrorTitleSize, QFont::Bold), AppColors::error(),
                                    columnBox));
    column->addSpacing(12);
    auto *explanation = new QLabel(
        QStringLiteral("Travik was unable to connect to the database. This usually happens if the app is already "
                       "open in another window, or if the database file is locked/corrupted."),
        columnBox);
    // A text style, so it follows the window's text scale.
    AppTheme::applyTextStyle(explanation, TextStyle::BodyMedium);
    AppTheme::setStyleProperty(explanation, "tone", QStringLiteral("muted"));
    explanation->setAlignment(Qt::AlignCenter);
    explanation->setWordWrap(true);
    column->addWidget(explanation);
    column->addSpacing(24);

    auto *box = new QFrame(columnBox);
    box->setObjectName(QStringLiteral("startupErrorBox"));
    // The rule names the box by its object name because QLabel is a QFrame too: a plain QFrame
    // rule would draw the border around the error text as well.
    box->setStyleSheet(QStringLiteral("QFrame#startupErrorBox { background: %1; border: 1px solid %2; "
                                      "border-radius: 8px; }")
                           .arg(AppColors::css(AppColors::surface()), AppColors::css(AppColors::border())));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 12, 12, 12);
    m_errorLabel = new QLabel(box);
    m_errorLabel->setObjectName(QStringLiteral("startupErrorText"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(kErrorTextSize);
    m_errorLabel->setFont(mono);
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                                    .arg(AppColors::css(AppColors::textPrimary())));
    m_errorLabel->setWordWrap(true);
    // Lets the user select the error text and copy it.
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    boxLayout->addWidget(m_errorLabel);
    column->addWidget(box);
    column->addSpacing(24);

    auto *retryButton = new QPushButton(QStringLiteral("Retry Connection"), columnBox);
    retryButton->setObjectName(QStringLiteral("retryConnection"));
    retryButton->setIcon(AppIcons::icon(QStringLiteral("refresh"), AppColors::onAccent()));
    retryButton->setCursor(Qt::PointingHandCursor);
    column->addWidget(retryButton);
    column->addStretch(1);
    connect(retryButton, &QPushButton::clicked, this, &AppStartup::retry);

    outer->addStretch(1);
    // The large stretch gives the column nearly the whole width until it reaches its maximum; the
    // two outer stretches then share the rest and centre it. In a window 1000 wide, 936 remain
    // inside the margins: 500 for the column and 218 on either side.
    outer->addWidget(columnBox, 100);
    outer->addStretch(1);
    return view;
}
