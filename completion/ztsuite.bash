# Bash completion for XLATE, IMTAB1 and IMTAB2 (installed once under each
# name in bash-completion's folder, which loads it at the first Tab).

_ztsuite_xlate() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  case $prev in
    --from)
      mapfile -t COMPREPLY < <(compgen -W "hz gb big5 utf-8 ztx" -- "$cur")
      return
      ;;
    --to)
      mapfile -t COMPREPLY < <(compgen -W "hz gb big5 utf-8" -- "$cur")
      return
      ;;
    -e)
      mapfile -t COMPREPLY < <(compgen -W "0 1 2 3 4" -- "$cur")
      return
      ;;
    -d | --directory)
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "--from --to -e --cut -d -n --no-clobber -q --quiet
      --strict --keep-line-ends --soft-breaks --help --version" -- "$cur")
    return
  fi
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

_ztsuite_imtab() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "-q --help --version" -- "$cur")
    return
  fi
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

complete -o filenames -F _ztsuite_xlate XLATE
complete -o filenames -F _ztsuite_imtab IMTAB1 IMTAB2
