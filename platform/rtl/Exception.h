#pragma once
// Base of every exception class of the program: carries a user-readable Message.
#include <QString>
#include <QByteArray>
#include <exception>

class Exception : public std::exception {
public:
    Exception() = default;
    explicit Exception(QString message) : Message(std::move(message)), m_utf8(Message.toUtf8()) {}
    ~Exception() override = default;

    const char *what() const noexcept override { return m_utf8.constData(); }

    QString Message;

private:
    QByteArray m_utf8;
};

// Raised by conversions of text to numbers and dates that do not hold one.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
