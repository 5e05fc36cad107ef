#pragma once
class QCoreApplication;

// A Chinese interface whatever the machine's locale: Chinese (China) is the programs' locale
// (calendars, month and day names; numbers without group separators, as the programs write them
// everywhere), and Qt's own dialogs, buttons and menus speak Chinese (qtbase_zh_CN from the
// system's Qt translations, with the few texts it lacks or words otherwise).
void useChineseInterface(QCoreApplication &app);
