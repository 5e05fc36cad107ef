#pragma once
#include "common/db/dialect.h"
#include "tests/support/testdb.h"

#include <cstdio>

// Runs a measurement on SQLite, then on PostgreSQL when one is configured (./pact bench starts one).
template <typename Measure> void onEachEngine(Measure measure)
{
    measure(Engine::SQLite, "SQLite");
    if (TestDatabase::postgresConfigured())
        measure(Engine::PostgreSQL, "PostgreSQL");
    else
        std::printf("PostgreSQL: skipped (no PACT_PG_HOST; ./pact bench starts one)\n");
}
