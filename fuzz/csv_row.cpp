// The download log's row format: the splitter and the row reader every log reader uses, the
// byte-level reader of whole logs, and the encodings every appended or edited row goes through.
#include "FuzzSupport.h"

#include "core/records/CSVLogger.h"
#include "core/records/CSVLogScan.h"

#include <QStringDecoder>

using namespace FuzzSupport;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    isolate(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray raw = bytes(data, size);
    const QString line = text(data, size);
    CSVLogger::parseCSVLine(line);
    const LoggedRow row = CSVLogger::parseRow(line);
    check(row.fieldCount > 0, "a line gives at least one field");

    // The loaders read rows from bytes; they must see the fields parseRow sees in the text.
    const QByteArray trimmed = raw.trimmed();
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString decoded = decoder.decode(trimmed);
    if (!decoder.hasError() && !trimmed.contains('\n') && decoded.trimmed() == decoded) {
        CSVLogger::detail::RowReader reader;
        QStringList fromBytes;
        reader.parse(trimmed, fromBytes);
        check(fromBytes == CSVLogger::parseRow(decoded).fields(), "the byte reader agrees with parseRow");
    }

    // Whatever a page puts into the ten values, the row stays one line of ten fields.
    QStringList values = line.split(QChar(0x1f));
    values.resize(CSVLogger::columnCount);
    const QString appended = CSVLogger::formatRow(LoggedRow::fromFields(values));
    check(!appended.contains(QLatin1Char('\n')) && !appended.contains(QLatin1Char('\r')),
          "an appended row is one line");
    check(CSVLogger::parseRow(appended).fieldCount == CSVLogger::columnCount,
          "an appended row reads back as ten fields");
    const QString edited = CSVLogger::formatEditedRow(LoggedRow::fromFields(values));
    check(!edited.contains(QLatin1Char('\n')) && !edited.contains(QLatin1Char('\r')),
          "an edited row is one line");
    check(CSVLogger::parseRow(edited).fieldCount == CSVLogger::columnCount,
          "an edited row reads back as ten fields");
    return 0;
}
