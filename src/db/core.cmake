target_sources(vth_core PRIVATE
  db/CAdoConnection.cpp
  db/DbHandleKeeper.cpp
  db/DbMutex.cpp
  db/DbSchema.cpp
  db/DbSession.cpp
  db/DbTrace.cpp
  db/DbValue.cpp
  db/MainConnection.cpp
  db/PrepareDatabaseFiles.cpp
  db/Recordset.cpp
  db/RowView.cpp
  db/NodeStore.cpp
  db/PgConnection.cpp
  db/PgSql.cpp
  db/AlarmStore.cpp
)

# The central main database: PostgreSQL through its C client library.
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
target_link_libraries(vth_core PRIVATE PkgConfig::LIBPQ)
