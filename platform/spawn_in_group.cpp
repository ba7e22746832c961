/*
 * Starts a program by its exact path, without a PATH search, wired to one socket and leading its
 * own process group.
 */
#include "platform/spawn_in_group.h"

#include <fcntl.h>
#include <spawn.h>

#include <cerrno>

namespace platform {

pid_t SpawnInGroup(const char* path, char* const argv[], char* const envp[], int socket) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions run in the order added: the socket must be on 0 and 1 before everything
    // from 3 up is closed.
    posix_spawn_file_actions_adddup2(&actions, socket, 0);
    posix_spawn_file_actions_adddup2(&actions, socket, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Nothing else of ours (reports, display connection) reaches it.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path, &actions, &attributes, argv, envp);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // posix_spawn returns its error, so errno is set here, after the cleanup calls that might
        // change it.
        errno = rc;
        return -1;
    }
    return pid;
}

}  // namespace platform
