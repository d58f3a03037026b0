target_sources(vth_core PRIVATE
  views/TileContent.cpp
  views/TileLayout.cpp
)
