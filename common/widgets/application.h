#pragma once
class QCoreApplication;

// Qt's own dialogs and buttons in Chinese (qtbase_zh_CN from the system's Qt translations).
void installChineseTranslations(QCoreApplication &app);
