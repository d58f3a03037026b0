target_sources(vth_core PRIVATE)
