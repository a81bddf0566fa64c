# Main lexicon: the English (US) Hunspell dictionary of the system.
ZQSPELL lexicon
aff /usr/share/hunspell/en_US.aff
dic /usr/share/hunspell/en_US.dic
