// Built into every program and test program of the MinGW build (shared/CMakeLists.txt).
//
// MinGW's GCC keeps thread_local variables in emulated thread-local storage, and as a thread
// ends it frees their memory before the C++ runtime runs their destructors: a thread_local
// object with a destructor is destroyed from freed memory. Qt's regular expressions keep one
// such object, the holder of the JIT stack, on each thread that matched with the JIT. The
// work threads match regular expressions (the dataset helper reads its statements with them,
// and so does the PostgreSQL driver as it connects), so as one of them ended its destructor
// freed whatever the freed memory then held. Where that faulted, the runtime's lock of thread
// keys stayed taken and the process hung on its way out, after main had returned.
//
// Without the JIT the object is never made, and the statements matched are short. Qt reads
// the variable once, at the first regular expression, so it is set here, before main.
#include <QByteArray>
#include <QtGlobal>

namespace {
[[maybe_unused]] const bool jitDesligado = qputenv("QT_ENABLE_REGEXP_JIT", QByteArrayLiteral("0"));
} // namespace
