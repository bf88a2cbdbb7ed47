// One line per content producer, in archive order: CONTENT(FunctionName).
// The function is defined in a tools/content_<what>.cpp of its own as
// void FunctionName(DataArchive& archive).
CONTENT(ContentDataInfo)
CONTENT(ContentImages)
CONTENT(ContentBikes)
CONTENT(ContentWheels)
CONTENT(ContentRider)
CONTENT(ContentStartGate)
CONTENT(ContentSky)
CONTENT(ContentSkins)
CONTENT(ContentGroundTiles)
CONTENT(ContentRavorireve)
CONTENT(ContentFlatTrack)
CONTENT(ContentTrackProps)
CONTENT(ContentTrackPictures)
CONTENT(ContentRavorireveObjects)
CONTENT(ContentSoundTables)
CONTENT(ContentEngineModels)
