/*
 * Builds a small contact card once, in the constructor: a headline, then a sentence, a website and
 * a WhatsApp button, each of these three left out when its text is blank. The contact comes from
 * the caller or from the MakerInfo constants. A copy is kept in m_contact because the button needs
 * the number later, when a click runs inquire().
 */
#include "settings/maker_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "messaging/whatsapp_service.h"
#include "settings/maker_info.h"
#include "utils/guard.h"

// buildContact() runs before the base class and m_contact are constructed, so it must not touch
// the object.
MakerCard::MakerCard(QWidget *parent)
    : MakerCard(buildContact(), parent)
{}

MakerCard::MakerCard(const Contact &contact, QWidget *parent)
    : QFrame(parent)
    , m_contact(contact)
{
    setObjectName(QStringLiteral("makerCard"));
    setProperty("card", true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL);
    column->setSpacing(AppMetrics::kSpaceS);

    const QString city = contact.city.trimmed();
    // The space belongs to the city part, so a blank city leaves no trailing space in the
    // headline.
    m_headline =
        new QLabel(QStringLiteral("\u26A1 Quillmarsh") + (city.isEmpty() ? QString() : QLatin1Char(' ') + city), this);
    AppTheme::applyTextStyle(m_headline, TextStyle::TitleMedium);
    column->addWidget(m_headline);

    if (!contact.sentence.trimmed().isEmpty()) {
        auto *sentence = new QLabel(contact.sentence.trimmed(), this);
        sentence->setWordWrap(true);
        AppTheme::applyTextStyle(sentence, TextStyle::BodySmall);
        column->addWidget(sentence);
    }

    const QString website = contact.website.trimmed();
    const bool canInquire = !contact.whatsApp.trimmed().isEmpty();
    // With neither a website nor a number the card ends here, without an empty bottom row.
    if (website.isEmpty() && !canInquire)
        return;
    // The layout has no parent until addLayout below hands it to the column, so a return added in
    // between would leak it.
    auto *row = new QHBoxLayout;
    row->setSpacing(AppMetrics::kSpaceS);
    if (!website.isEmpty()) {
        auto *globe = new QLabel(this);
        globe->setPixmap(AppIcons::pixmap(QStringLiteral("language"), AppColors::textMuted(), 16,
                                          AppIcons::Style::Outlined, devicePixelRatioF()));
        row->addWidget(globe);
        // Plain text, not a link.
        auto *address = new QLabel(website, this);
        // By default QLabel guesses the format and could render text that looks like markup as
        // rich text.
        address->setTextFormat(Qt::PlainText);
        AppTheme::applyTextStyle(address, TextStyle::BodySmall);
        row->addWidget(address);
    }
    // The stretch keeps the button at the far end, even when there is no website before it.
    row->addStretch(1);
    if (canInquire) {
        m_inquire = new QPushButton(QStringLiteral("Inquire on WhatsApp"), this);
        m_inquire->setObjectName(QStringLiteral("inquireOnWhatsApp"));
        m_inquire->setIcon(AppIcons::icon(QStringLiteral("chat"), AppColors::accent()));
        m_inquire->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyleProperty(m_inquire, "variant", QStringLiteral("outlined"));
        AppTheme::setStyleProperty(m_inquire, "buttonSize", QStringLiteral("small"));
        row->addWidget(m_inquire);
        connect(m_inquire, &QPushButton::clicked, this, &MakerCard::inquire);
    }
    column->addLayout(row);
}

MakerCard::Contact MakerCard::buildContact()
{
    // The values are matched to the fields of Contact by position, and all four are strings, so a
    // swapped pair would still compile.
    return {QString::fromUtf8(MakerInfo::kCity), QString::fromUtf8(MakerInfo::kSentence),
            QString::fromUtf8(MakerInfo::kWebsite), QString::fromUtf8(MakerInfo::kWhatsApp)};
}

QString MakerCard::inquiryText()
{
    // This text does not go through tr(), so it is the same in every interface language.
    return QStringLiteral("Assalamu alaikum Quillmarsh! I am using Travik and would like to inquire about custom "
                          "software development. \U0001F680");
}

QString MakerCard::headline() const
{
    // Read back from the label, so it includes the leading symbol and the city, if there is one.
    return m_headline->text();
}

void MakerCard::inquire()
{
    // The same test decides whether the button exists; repeating it covers a call that does not
    // come from a click.
    if (m_contact.whatsApp.trimmed().isEmpty())
        return;
    // The result is not used: when WhatsApp cannot be opened nothing is shown.
    Guard::guarded(QStringLiteral("Maker inquiry failed: "),
                   [this] { WhatsAppService::sendMessage(m_contact.whatsApp.trimmed(), inquiryText()); });
}
