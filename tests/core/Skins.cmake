# (filled by the Skins work)
