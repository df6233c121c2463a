#pragma once

#include <QByteArray>
#include <QException>
#include <QString>

// A Wikidata request that brought back no usable answer: the transfer failed, the server answered
// with an error status, or the body was not JSON. It travels through the service's futures (catch
// it with onFailed); the editor shows its own wording, the message is for logs.
class WikidataError : public QException
{
public:
    explicit WikidataError(const QString &message);

    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

    void raise() const override { throw *this; }
    WikidataError *clone() const override { return new WikidataError(*this); }

private:
    QString m_message;
    QByteArray m_what;
};
