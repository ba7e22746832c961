// The worker server of this process's counts (see platform/worker_server.h):
// started by the launcher before this program loads when the command line
// holds a count, else when a count needs its first worker, so that it loads
// Poppler while the program reads its settings and its list. When it cannot
// start or does not answer as it should, workers are started one program
// each, as without it.
#pragma once

#include <string>

#include "app/core/start_rules.h"
#include "platform/worker_process.h"

// Takes the server the launcher started for this run, when it did (the
// variable that names it is removed from the environment either way).
void AdoptLaunchedCountServer();
// Has at least `workers` workers asked for ahead of their need, starting
// the server when it is not running.
void AskCountWorkers(int workers);
// A worker asked for before the program knows its count, so that it starts
// while the program reads its settings and its list; not when the launcher
// started the server, which then waits to learn whether the count needs
// one worker only (it becomes that worker itself).
void AskFirstCountWorker();
// A worker for a count, from the server. Unavailable: workers are started
// as programs of their own; Silent: the program said nothing in the time
// a server is given, and cannot run.
enum class ServerWorker { Taken, Unavailable, Silent };
ServerWorker TakeCountWorker(platform::WorkerProcess& worker);
// Tells the server to end, without waiting; a later need starts a new one.
void EndCountServer();
// Ends the server (and the workers asked for and not taken), and reaps it.
void StopCountServer();
