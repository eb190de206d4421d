/* A loader audit library for tools/startup-order/record-rodata: as each object is mapped (before
   its relocations and constructors run) every mapping of a file under RECORD_FOLDER is advised as
   read at random and the file's pages that are not mapped yet leave the page cache. The kernel
   then reads, and maps, only the pages the process touches: no read-ahead, and nothing cached
   around a page for a later fault to map with it. What is resident afterwards is what was read. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <link.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

unsigned int la_version(unsigned int version)
{
    (void)version;
    return LAV_CURRENT;
}

static void Advise(void)
{
    const char* folder = getenv("RECORD_FOLDER");
    if (!folder || !*folder)
        return;
    FILE* maps = fopen("/proc/self/maps", "r");
    if (!maps)
        return;
    char line[4096];
    while (fgets(line, sizeof line, maps))
    {
        unsigned long start, end;
        char path[4000] = "";
        if (sscanf(line, "%lx-%lx %*s %*s %*s %*s %3999s", &start, &end, path) < 2 || strncmp(path, folder, strlen(folder)) != 0)
            continue;
        madvise((void*)start, end - start, MADV_RANDOM);
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd >= 0)
        {
            posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            close(fd);
        }
    }
    fclose(maps);
}

unsigned int la_objopen(struct link_map* map, Lmid_t lmid, uintptr_t* cookie)
{
    (void)map;
    (void)lmid;
    (void)cookie;
    Advise();
    return 0;
}
