// HTTPS through the HTTP client against a loopback TLS server with a self-signed certificate:
// the errors are reported once per server, the silent flag, the shared CA list.

#include "qtext/qhttpext.h"

#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QtTest>

using QT_EXT::QHttpExt;

namespace {

// Self-signed for IP 127.0.0.1, valid until 2126; used only by this loopback server.
const char* const CertificatePem = R"(-----BEGIN CERTIFICATE-----
MIIBjzCCATagAwIBAgIUYY8SbHYLWK5ddXoZQDpaMjNl+6UwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIwNTE1NTQyNVoYDzIxMjYxMTEx
MTU1NDI1WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAATLv66gJVaR997mMO7ryxLFe8yFlND+EEAzmwTJ20dHRCBOxSkeBREh
9Aqh4jX9IKj0YalMenFTGJ4VHF/pZiGdo2QwYjAdBgNVHQ4EFgQUpjximv4vh6jc
X7LNkb7F0Jzj2jgwHwYDVR0jBBgwFoAUpjximv4vh6jcX7LNkb7F0Jzj2jgwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0cAMEQC
IAmlPfeGn3hsdwJYm3YhMvUW67N9yx6a8Ok+8U743ltWAiBVFVxl3CV2PmRsI/Jv
LsNt4g6xQVFWXq6w/ihw6jPKxw==
-----END CERTIFICATE-----
)";

const char* const KeyPem = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgxX3OlE91Vb7ZXJTt
wiiYi0yTvPwZ17fJRWp/oL8fBxShRANCAATLv66gJVaR997mMO7ryxLFe8yFlND+
EEAzmwTJ20dHRCBOxSkeBREh9Aqh4jX9IKj0YalMenFTGJ4VHF/pZiGd
-----END PRIVATE KEY-----
)";

// Answers every request with "ok" and closes, so each request needs a new handshake.
class TlsServer : public QSslServer {
public:
    int requests = 0;

    explicit TlsServer(const QSslCertificate& certificate) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(certificate);
        config.setPrivateKey(QSslKey(QByteArray(KeyPem), QSsl::Ec));
        setSslConfiguration(config);
        connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection())
                serve(socket);
        });
    }

private:
    void serve(QTcpSocket* socket) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            socket->setProperty("request",
                                socket->property("request").toByteArray() + socket->readAll());
            if (!socket->property("request").toByteArray().contains("\r\n\r\n"))
                return;
            ++requests;
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
            socket->disconnectFromHost();
        });
    }
};

class Http : public QHttpExt {
public:
    QStringList messages;

protected:
    void showMessage(const QString& title, const QString& text, const QString&,
                     QMessageBox::Icon) override {
        messages.append(title + "|" + text);
    }
};

struct Result {
    bool done = false;
    bool error = true;
    QString text;
};

Result fetch(QHttpExt& http, const QString& url) {
    Result result;
    const int id = http.get(url, false);
    const auto connection = QObject::connect(&http, &QHttpExt::sig_Finished, &http,
                                             [&](const QHttpExt::httpInfo* info) {
                                                 if (info->id != id)
                                                     return;
                                                 result = {true, info->error, info->text};
                                             });
    if (id == 0 || !QTest::qWaitFor([&] { return result.done; }, 30000))
        result = {};
    QObject::disconnect(connection);
    return result;
}

} // namespace

class TestQHttpExtSsl : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void errorsReportedOncePerServer();
    void silentFlag();
    void sharedCaListTrustsTheServer();

private:
    QString address() const { return QString("https://127.0.0.1:%1/").arg(m_server->serverPort()); }
    QSslCertificate m_certificate;
    std::unique_ptr<TlsServer> m_server;
};

void TestQHttpExtSsl::initTestCase() {
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS backend");
    m_certificate = QSslCertificate(QByteArray(CertificatePem));
    QVERIFY(!m_certificate.isNull());
    m_server = std::make_unique<TlsServer>(m_certificate);
    QVERIFY(m_server->listen(QHostAddress::LocalHost));
}

void TestQHttpExtSsl::errorsReportedOncePerServer() {
    Http http;
    const Result first = fetch(http, address());
    QVERIFY(first.done);
    QVERIFY(!first.error);
    QCOMPARE(first.text, QString("ok"));
    QCOMPARE(http.messages.size(), 1);
    const QString selfSigned = QSslError(QSslError::SelfSignedCertificate).errorString();
    QVERIFY2(http.messages.first().contains(selfSigned), qPrintable(http.messages.first()));

    // A new connection to the accepted server goes through without a second report.
    const int before = m_server->requests;
    const Result second = fetch(http, address() + "again");
    QVERIFY(!second.error);
    QCOMPARE(m_server->requests, before + 1);
    QCOMPARE(http.messages.size(), 1);
}

void TestQHttpExtSsl::silentFlag() {
    Http http;
    http.setSilentSSL(true);
    const Result result = fetch(http, address());
    QVERIFY(!result.error);
    QVERIFY(http.messages.isEmpty());
}

void TestQHttpExtSsl::sharedCaListTrustsTheServer() {
    QHttpExt::addCaCertificates({m_certificate});
    QVERIFY(QHttpExt::caCertificates().contains(m_certificate));
    // Not silent: any certificate error would show up as a message.
    Http http;
    const Result result = fetch(http, address());
    QVERIFY(!result.error);
    QVERIFY(http.messages.isEmpty());
}

QTEST_MAIN(TestQHttpExtSsl)
#include "tst_qhttpextssl.moc"
