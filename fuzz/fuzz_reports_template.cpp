// One template file of ДАННЫЕ/ПЕЧАТЬ as the operator's editor left it:
// Windows-1251 or UTF-8 (with or without a byte-order mark), of any size.
// The folder's files are held in memory (PrintForms::loadFiles and
// saveFiles, the readers and writers load and save use on a folder).
// Input: a mode byte (bit 0: the variable list or a section; bit 1: daily
// or hourly; whether the bytes are filled up to the size bound, one byte
// past it or left as they are), then the file's bytes.
//
// Checked: a file past the size bound, or with a line past the line bound,
// is refused with a text naming the bound, and its part is the type's
// built-in one; one within it is read, as UTF-8 exactly
// when its bytes are valid UTF-8, else byte for byte as Windows-1251; no
// line holds a line end; what was read saves as Windows-1251 when every
// character has a byte there and the bytes read back as the same text (and
// reads back the same while the saved files stay within the bound), and is
// refused otherwise.

#include "base/Cp1251.h"
#include "base/TextFile.h"
#include "devices/Registry.h"
#include "reports/PrintForms.h"

#include <QStringDecoder>

#include <cstddef>
#include <cstdint>

using namespace pim;

namespace {

bool validUtf8(QByteArrayView b)
{
    if (b.startsWith("\xEF\xBB\xBF"))
        b = b.sliced(3);
    // The mark at the start of the rest stays a character; a sequence cut
    // off at the end waits in the decoder for more bytes.
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text = d.decode(b);
    return !d.hasError() && text.toUtf8() == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // Stretched to exactly the bound, or one byte more: the input, then
    // lines of a thousand letters: mode bytes 0x10..0x13 and 0x20..0x23. A
    // file that size is read whole, so only one mode in 32 makes one (and
    // the filler is a few long lines, not thousands of short ones), that
    // the time goes to variety.
    const int stretch = (mode >> 2) == 4 ? 1 : (mode >> 2) == 8 ? 2 : 0;
    if (stretch > 0) {
        const qsizetype want = kTemplateFileBound + (stretch == 2 ? 1 : 0);
        static const QByteArray filler = QByteArray(1000, 'x') + "\r\n";
        bytes.reserve(want);
        while (bytes.size() < want)
            bytes.append(filler.left(want - bytes.size()));
        bytes.truncate(want);
    }

    const int type = 238, kind = mode & 2 ? 2 : 0;
    const int nn = typeInfo(type)->printFormat;
    const bool vars = mode & 1;
    const QString name = vars ? PrintForms::varsFileName(nn) : PrintForms::sectionFileName(1, kind < 2, nn);
    // The folder's files, in memory.
    PrintForms::Files in, out;
    in.insert(name, bytes);

    PrintForms forms;
    // The set before any load, and what a type has where it has no file,
    // or a refused one: the same for every input.
    static const PrintForms before;
    static const ReportSection builtIn[] = {PrintForms::defaultData(varListOf(*typeInfo(type)), false),
                                            PrintForms::defaultData(varListOf(*typeInfo(type)), true)};
    static const QStringList builtInVars = defaultVarList(varListOf(*typeInfo(type)));
    const QStringList &builtInData = builtIn[kind >= 2].lines;
    QString error;
    if (!forms.loadFiles(in, type, kind, &error))
        __builtin_trap();
    if (bytes.size() > kTemplateFileBound) {
        // Refused unread: the bound in the text, the built-in part instead.
        if (!error.contains(QString::number(kTemplateFileBound)) || forms.data.lines != builtInData
            || forms.vars != builtInVars)
            __builtin_trap();
        return 0;
    }
    // A line past its bound refuses the file too, naming the bound.
    const QStringList lines = splitTextLines(bytes);
    qsizetype longest = 0;
    for (const QString &l : lines)
        longest = qMax(longest, l.size());
    if (longest > kTemplateLineBound) {
        if (!error.contains(QString::number(kTemplateLineBound)) || forms.data.lines != builtInData
            || forms.vars != builtInVars)
            __builtin_trap();
        return 0;
    }
    if (!error.isEmpty())
        __builtin_trap();

    // The lines joined by line feeds are the file's bytes with CR LF as LF,
    // without the end of the last line and without a UTF-8 byte-order mark:
    // in UTF-8 when they are valid UTF-8, byte for byte in Windows-1251
    // otherwise.
    const bool utf8 = validUtf8(bytes);
    QByteArray expected = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    expected.replace("\r\n", "\n");
    if (expected.endsWith('\n') || expected.endsWith('\r'))
        expected.chop(1);
    const QString joined = lines.join(QLatin1Char('\n'));
    if ((utf8 ? joined.toUtf8() : toCp1251(joined)) != expected)
        __builtin_trap();
    if (vars) {
        if (forms.vars.mid(0, lines.size()) != lines)
            __builtin_trap();
    } else {
        ReportSection expected{lines, before.data.font};
        readMemoFont(expected);
        if (forms.data.lines != expected.lines || !(forms.data.font == expected.font))
            __builtin_trap();
    }

    // Saved in Windows-1251, or refused: naming the character it cannot
    // hold, or because the bytes of a file would read back as other text
    // (valid UTF-8 by chance).
    // The parts not read from the input are the built-in ones, which fit
    // and read back (checked once); only the part read decides.
    const auto fitsAndSame = [](const QStringList &f, bool &fits, bool &same) {
        for (const QString &l : f)
            fits = fits && fitsCp1251(l);
        same = same && splitTextLines(joinLines(f)) == f;
    };
    static const bool builtInSaves = [&] {
        bool fits = true, same = true;
        PrintForms none[3];
        for (int k : {0, 2})
            none[k / 2 + 1].loadFiles({}, type, k);
        for (const PrintForms &f : none) {
            fitsAndSame(f.vars, fits, same);
            for (const ReportSection *sec : {&f.header, &f.data, &f.footer})
                fitsAndSame(QStringList{fontLine(sec->font)} + sec->lines, fits, same);
        }
        return fits && same;
    }();
    if (!builtInSaves)
        __builtin_trap();
    bool fits = true, same = true;
    if (vars)
        fitsAndSame(forms.vars, fits, same);
    else
        fitsAndSame(QStringList{fontLine(forms.data.font)} + forms.data.lines, fits, same);
    const QString saved = forms.saveFiles(out, type, kind);
    if (saved.isEmpty() != (fits && same))
        __builtin_trap();
    if (fits && same) {
        // Read back the same, unless the save itself went past the bound (a
        // file at the bound without a last line end gets one).
        bool within = true;
        for (const QByteArray &f : out)
            within = within && f.size() <= kTemplateFileBound;
        PrintForms again;
        QString againError;
        if (!again.loadFiles(out, type, kind, &againError) || againError.isEmpty() != within)
            __builtin_trap();
        if (within && (again.vars != forms.vars || again.data.lines != forms.data.lines
                       || !(again.data.font == forms.data.font)))
            __builtin_trap();
    }
    return 0;
}
