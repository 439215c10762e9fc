/*
 * Checks two parts of the platform layer. An error thrown during event delivery must reach a
 * general handler that shows it as a single message. DecodeJpeg must turn JPEG bytes into a
 * QImage, or give a null image when the bytes are not a picture. The scripted message services are
 * reset before each test and record what the handler shows, so the tests read the message back
 * instead of a dialog appearing.
 */
#include "base/JpegImage.h"
#include "platform/Errors.h"
#include "support/ScriptedServices.h"
#include "support/TestMain.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QTest>

using testing::dataRow;
using testing::OneMessage;
using testing::scripted;

namespace {
// Throws a TessalyError carrying its text from inside event delivery, but only for a User event;
// every other event goes on to QObject as usual.
class Throwing : public QObject {
public:
    explicit Throwing(QString text) : m_text(std::move(text)) {}
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User)
            throw platform::TessalyError(m_text);
        return QObject::event(event);
    }

private:
    QString m_text;
};
} // namespace

class TestPlatform : public QObject {
    Q_OBJECT

private slots:
    void init() { scripted().reset(); }

    void escapingErrorIsShownByTheGeneralHandler_data() {
        testing::columns<QString, QString>({"text", "shown"});
        dataRow("full stop added", "Unable to write to /x/Preferences.ini", "Unable to write to /x/Preferences.ini.");
        dataRow("no second full stop", "Done.", "Done.");
    }
    void escapingErrorIsShownByTheGeneralHandler() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        Throwing receiver(text);
        QEvent event(QEvent::User);
        // The exception must be caught below this call, because the test carries on afterwards and
        // expects exactly one message to have been shown for it.
        QCoreApplication::sendEvent(&receiver, &event);
        QCOMPARE(OneMessage(), shown + QStringLiteral("|Tessaly"));
        QCOMPARE(scripted().messages[0].icon, platform::MsgIcon::Error);
        QCOMPARE(scripted().messages[0].buttons, platform::MsgButtons(platform::Ok));
    }

    void welcomePictureDecodesThroughLibjpeg() {
        QFile file(QStringLiteral(":/images/welcome.jpg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QImage image = DecodeJpeg(file.readAll());
        QCOMPARE(image.size(), QSize(768, 354));
    }

    void decodedPixelsMatchTheEncodedOnes() {
        QImage source(32, 16, QImage::Format_RGB888);
        source.fill(QColor(200, 40, 90));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // Qt's own JPEG writer produces the input at quality 95, which keeps the lossy error small
        // enough for the tolerance checked below.
        QVERIFY(source.save(&buffer, "JPG", 95));
        const QImage decoded = DecodeJpeg(jpeg);
        QCOMPARE(decoded.size(), source.size());
        const QColor pixel = decoded.pixelColor(5, 5);
        // JPEG is lossy, so each channel may differ from the solid fill by up to 5.
        QVERIFY(qAbs(pixel.red() - 200) < 6 && qAbs(pixel.green() - 40) < 6 && qAbs(pixel.blue() - 90) < 6);
    }

    void garbageIsNoPicture_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("not a jpeg at all");
        // Only the first ten bytes of a header, with nothing after them.
        QTest::newRow("truncated header") << QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF", 10);
    }
    void garbageIsNoPicture() {
        QFETCH(QByteArray, data);
        QVERIFY(DecodeJpeg(data).isNull());
    }
};

TESSALY_TEST_MAIN(TestPlatform)
#include "tst_platform.moc"
