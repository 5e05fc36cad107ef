#pragma once
class Database;

// Fills pactinfo with `count` made-up contracts (fixed seed: the same register every run), in
// batches inside one transaction.
void fillRegister(Database &db, int count);
