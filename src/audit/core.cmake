target_sources(vth_core PRIVATE
  audit/AuditLog.cpp
  audit/AuditView.cpp
)
