# Optional lexicon. The system installs one English (US) dictionary, so this
# points at it too; point it at another Hunspell pair to widen the check.
ZQSPELL lexicon
aff /usr/share/hunspell/en_US.aff
dic /usr/share/hunspell/en_US.dic
