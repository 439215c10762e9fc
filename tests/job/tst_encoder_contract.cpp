/*
 * Checks the command builders of EncoderCommand against fixed expectations: IntermediatePath names
 * a scratch file after a row number, and ConversionCommand and JoiningCommand each return an
 * argument list and a display text. In the text, each path sits between double quotes as it
 * stands. In the argument list, each path is one element and the option text is split at its
 * blanks. Each `_data` slot fills the table that its test slot of the same name reads row by row.
 */
#include "job/EncoderCommand.h"
#include "support/TestMain.h"

#include <QTest>

class TestEncoderContract : public QObject {
    Q_OBJECT

private slots:
    // The number goes straight after the folder with ".avi", so the folder must end with its
    // separator; 12 gives "12.avi", with no zero padding.
    void intermediatePath() {
        QCOMPARE(IntermediatePath(QStringLiteral("/tmp/t/"), 0), QStringLiteral("/tmp/t/0.avi"));
        QCOMPARE(IntermediatePath(QStringLiteral("/tmp/t/"), 12), QStringLiteral("/tmp/t/12.avi"));
    }

    void conversion_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("intermediate");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "/v/a.mpg"
                               << "/t/0.avi"
                               << "640:480"
                               << " \"/v/a.mpg\" -o \"/t/0.avi\" -oac mp3lame -ovc lavc -ofps 30 -vf scale=640:480";
        // The quotes inside the input path stay unescaped in the text, so only the argument list
        // keeps such a path whole.
        QTest::newRow("blanks, quote, umlaut")
            << "/v/my \"best\" Käse.avi"
            << "/t m p/1.avi"
            << "320:240"
            << " \"/v/my \"best\" Käse.avi\" -o \"/t m p/1.avi\" -oac mp3lame -ovc lavc -ofps 30 -vf scale=320:240";
        // An empty size still leaves "scale=" with nothing after it, both at the end of the text
        // and as the last argument.
        QTest::newRow("empty size") << "/v/a"
                                    << "/t/2.avi" << QString()
                                    << " \"/v/a\" -o \"/t/2.avi\" -oac mp3lame -ovc lavc -ofps 30 -vf scale=";
    }
    void conversion() {
        QFETCH(QString, input);
        QFETCH(QString, intermediate);
        QFETCH(QString, size);
        QFETCH(QString, text);
        const EncoderCommand command = ConversionCommand(input, intermediate, size);
        QCOMPARE(command.text, text);
        // Each path is one argument, untouched.
        QCOMPARE(command.arguments, (QStringList{input, "-o", intermediate, "-oac", "mp3lame", "-ovc", "lavc", "-ofps",
                                                 "30", "-vf", "scale=" + size}));
    }

    void joining_data() {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("text");
        // The text puts a blank after the output path and then the options as given, so options
        // that start with a blank make two blanks.
        QTest::newRow("two files") << QStringList{"/t/0.avi", "/t/1.avi"} << "/o/movie.avi"
                                   << " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800 -oac mp3lame"
                                   << QStringList{"/t/0.avi", "/t/1.avi", "-o",        "/o/movie.avi",
                                                  "-ovc",     "lavc",     "-lavcopts", "vcodec=mpeg4:vbitrate=800",
                                                  "-oac",     "mp3lame"}
                                   << " \"/t/0.avi\" \"/t/1.avi\" -o \"/o/movie.avi\"  -ovc lavc -lavcopts "
                                      "vcodec=mpeg4:vbitrate=800 -oac mp3lame";
        // Runs of blanks survive in the text but give no empty arguments.
        QTest::newRow("runs of blanks dropped")
            << QStringList{"/a b/0.avi"} << "/o \"x\"/m é.mpg"
            << "  -ovc  lavc   -ofps 25 "
            << QStringList{"/a b/0.avi", "-o", "/o \"x\"/m é.mpg", "-ovc", "lavc", "-ofps", "25"}
            << " \"/a b/0.avi\" -o \"/o \"x\"/m é.mpg\"   -ovc  lavc   -ofps 25 ";
        // Without options, the text ends with the blank after the output path and the arguments
        // stop at it.
        QTest::newRow("no options") << QStringList{"/t/0.avi"} << "/o/m.avi" << QString()
                                    << QStringList{"/t/0.avi", "-o", "/o/m.avi"} << " \"/t/0.avi\" -o \"/o/m.avi\" ";
    }
    void joining() {
        QFETCH(QStringList, inputs);
        QFETCH(QString, output);
        QFETCH(QString, options);
        QFETCH(QStringList, arguments);
        QFETCH(QString, text);
        const EncoderCommand command = JoiningCommand(inputs, output, options);
        QCOMPARE(command.arguments, arguments);
        QCOMPARE(command.text, text);
    }
};

TESSALY_TEST_MAIN(TestEncoderContract)
#include "tst_encoder_contract.moc"
