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
)
