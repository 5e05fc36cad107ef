/*
 * Sets the default locale and gives the application two translators, which it owns. Qt asks the
 * correcting one before qtbase_zh_CN; it answers from a small table and passes on everything else.
 */
#include "common/widgets/application.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Texts of Qt's own windows that its Chinese translation leaves in English or words otherwise
// than an operator reads them elsewhere.
struct Correction
{
    const char *context;
    const char *source;
    const char *text;
};

const Correction Corrections[] = {
    {"QFileSystemModel", "Size", "大小"},
    {"QAbstractFileIconProvider", "Folder", "文件夹"},
    {"QAbstractFileIconProvider", "Drive", "驱动器"},
};

class CorrectingTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;

    // No translation file is loaded into this class, so the base class would report it as empty.
    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *source, const char *, int) const override
    {
        for (const Correction &c : Corrections) {
            if (qstrcmp(c.context, context) == 0 && qstrcmp(c.source, source) == 0)
                return QString::fromUtf8(c.text);
        }
        // A null string tells Qt to go on to the next translator.
        return {};
    }
};

}  // namespace

void useChineseInterface(QCoreApplication &app)
{
    QLocale chinese(QLocale::Chinese, QLocale::China);
    // Set before setDefault(), which takes a copy; a later change would not reach the default
    // locale. 1234567 is then written without commas.
    chinese.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(chinese);
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
    else
        delete translator;
    // installed last, asked first
    app.installTranslator(new CorrectingTranslator(&app));
}
