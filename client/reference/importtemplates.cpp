// Writes the import templates beside the program at build time, with the code that reads them.
#include "client/reference/partnerimport.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        partnerimport::writeTemplate(partnerimport::templateFile());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
