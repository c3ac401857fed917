-- What createStartUpAssets loads, relative to the configured paths.
startUpAssets = {
  sheets = {"sheet.dat"},
  font = "font.dat",
  texts = "TEXTS_BASIC.dat",
}
