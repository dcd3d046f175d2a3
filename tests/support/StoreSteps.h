#pragma once

#include <functional>

// Counts the steps by which SQLite changes the store's files in this process:
// every write, truncation and sync of the database and its journal, and every
// lock change and barrier of the journal's shared index. A writer process
// started for a kill test calls StopAtStoreStep before it opens the store;
// from StartCountingStoreSteps on, the step numbered `step` (from 1) does not
// happen: `atStop` runs instead, and is expected never to return (it waits
// for the parent's SIGKILL).
void StopAtStoreStep(long step, std::function<void()> atStop);
void StartCountingStoreSteps();
long StoreStepsCounted();
