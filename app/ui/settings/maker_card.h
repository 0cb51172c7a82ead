#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

// Who made the product: "⚡ Quillmarsh" and the home city, a sentence about
// the maker, the web address, and "Inquire on WhatsApp", which opens a chat
// with the maker's support number. The texts are build settings; a part
// left empty is not shown, and without a number there is no button, so a
// build never messages a number nobody chose.
class MakerCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MakerCard)

public:
    struct Contact
    {
        QString city;
        QString sentence;
        QString website;
        QString whatsApp;
    };

    explicit MakerCard(QWidget *parent = nullptr);
    MakerCard(const Contact &contact, QWidget *parent);

    // What this build was configured with.
    static Contact buildContact();
    static QString inquiryText();

    QString headline() const;
    QPushButton *inquireButton() const { return m_inquire; }

public slots:
    void inquire();

private:
    Contact m_contact;
    QLabel *m_headline = nullptr;
    QPushButton *m_inquire = nullptr;
};
