// jemalloc's settings for the program and the benchmarks that time its engine. jemalloc reads this
// string once, at its first allocation, before main (it is the compiled-in form of MALLOC_CONF; the
// environment variable still overrides it).
//
// One arena: jemalloc gives each thread one of four arenas per CPU, and every arena keeps its own
// partly used pages for every size class. The program's threads (screens, engine, D-Bus, QML loader,
// network, sound) allocate little apart from the screens and the engine, and the per-thread caches
// serve those without taking the arena's lock, so more arenas only spread the same blocks over more
// pages: one arena keeps the idle program about 1 MiB smaller, on two cores as on sixteen.
//
// A background thread hands freed pages back: jemalloc returns idle pages to the kernel about 10 s
// after they fell idle, but without this thread only when a later allocation gets round to it. The
// program is idle most of the day, so a passing peak (a directory load, a hostile 60 kB datagram that
// costs the SIP stack's parser tens of MB for a few milliseconds) stayed resident until the next
// burst of work. The thread sleeps while there is nothing to hand back.
extern "C" {
const char *malloc_conf = "narenas:1,background_thread:true";
}
