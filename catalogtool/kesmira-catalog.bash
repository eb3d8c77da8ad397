# bash completion for kesmira-catalog

_kesmira_catalog()
{
    local cur prev command
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}

    if [[ $COMP_CWORD -eq 1 ]]; then
        COMPREPLY=($(compgen -W 'list export check import lists remove refresh --help --version' -- "$cur"))
        return
    fi
    command=${COMP_WORDS[1]}

    case $prev in
        --format)
            COMPREPLY=($(compgen -W 'm3u xspf' -- "$cur"))
            return ;;
        -o|--output|--targets)
            COMPREPLY=($(compgen -f -- "$cur"))
            return ;;
        --timeout|--jobs|--name)
            return ;;
    esac

    case $command in
        list) COMPREPLY=($(compgen -W '--favourites --recent --lists --json --show-passwords --help' -- "$cur")) ;;
        export) COMPREPLY=($(compgen -W '--format --favourites --lists --list -o --output --show-passwords --help' -- "$cur")) ;;
        check) COMPREPLY=($(compgen -W '--timeout --jobs --json --targets --lists --save --help' -- "$cur")) ;;
        import)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W '--name --help' -- "$cur"))
            else
                COMPREPLY=($(compgen -f -- "$cur"))
            fi ;;
        lists) COMPREPLY=($(compgen -W '--json --help' -- "$cur")) ;;
        refresh|remove)
            if [[ $cur == -* && $command == refresh ]]; then
                COMPREPLY=($(compgen -W '--force --help' -- "$cur"))
                return
            fi
            # The names of the user's lists, one a line.
            local IFS=$'\n'
            COMPREPLY=($(compgen -W "$(kesmira-catalog lists --json 2>/dev/null |
                sed -n 's/^ *"name": "\(.*\)",\{0,1\}$/\1/p')" -- "$cur")) ;;
    esac
}
complete -F _kesmira_catalog kesmira-catalog
