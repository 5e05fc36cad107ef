// Writes the import templates beside the program at build time, with the code that reads them.
#include "client/output/sheetimport.h"
#include "client/reference/partnerimport.h"
#include "client/register/contractimport.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        partnerimport::writeTemplate(partnerimport::templateFile());
        sheetimport::writeTemplate(contractimport::templateFile(), sheetimport::titles(contractimport::table()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
