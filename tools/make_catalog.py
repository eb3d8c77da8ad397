#!/usr/bin/env python3
"""Writes the launcher's catalog (catalog/catalog.json) and the playlists
of the program folder (assets/program-folder/re_/*.asx).

The tree below is the catalog itself: every entry of both menu carriers with
its name, caption, hidden flag, children in stored order and action. The
stream addresses live on reserved documentation hosts only (names ending in
".example", IPv4 in 192.0.2.0/24, 198.51.100.0/24 and 203.0.113.0/24).

Before anything is written the script recounts the catalog's figures (entry
counts, the scheme x file-type table, hosts, ports, credentials, non-ASCII
paths, shared targets, playlists) and stops with an assertion error when one
of them is off. The output is deterministic.

Every caption with Han characters gets its pinyin reading (syllables, from
which the search also takes initials) for the launcher's search, taken once here from ICU's
Han-Latin transliterator, so the program never computes one. Needs
python3-icu (Debian's own python3 has it: run /usr/bin/python3 when another
python3 comes first on the PATH).

Usage: python3 tools/make_catalog.py [--check]
  --check   verify only; exit non-zero when the files on disk differ.
"""

import collections
import ipaddress
import json
import os
import re
import sys

try:
    import icu
except ImportError:
    sys.exit("make_catalog.py: needs python3-icu (apt-get install python3-icu)")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CATALOG_PATH = os.path.join(ROOT, "catalog", "catalog.json")
PLAYLIST_DIR = os.path.join(ROOT, "assets", "program-folder", "re_")


# --------------------------------------------------------------------------
# Tree construction helpers
#
# An action is written as a short action text:
#   "rtsp .rmvb"  stream of that scheme and file type (address from ADDR)
#   "mms"         stream without a file type (a live channel)
#   "/re_/x.asx"  program-folder playlist
#   "help"        help command, resolved by entry name in the help module
#   None          no action

class Node:
    __slots__ = ("name", "caption", "hidden", "act", "children", "target")

    def __init__(self, name, caption, act=None, hidden=False, children=()):
        self.name = name
        self.caption = caption
        self.act = act
        self.hidden = hidden
        self.children = list(children)
        self.target = None


def E(name, caption, act=None, hidden=False, children=()):
    return Node(name, caption, act, hidden, children)


def H(name, caption, act=None, children=()):
    """A hidden entry."""
    return Node(name, caption, act, True, children)


def episodes(prefix, first, last, act, hidden=False):
    """A run of episode entries: prefix + two-digit number, caption 第N集."""
    return [Node("%s%02d" % (prefix, n), "第%d集" % n, act, hidden)
            for n in range(first, last + 1)]


# --------------------------------------------------------------------------
# The catalog tree, carriers and top-level menus in stored order

def build_tree():
    newgengxin = E("newgengxin", "网络电视", children=[
        E("FFF02", "收费网络电视台", children=[
            E("FFF02tz", "调整中"),
        ]),
    ])

    huayumovie = E("huayumovie", "华语影视", children=[
        E("movi106", "《天下有贼》", children=[
            E("movi106a", "地址一", "rtsp .rmvb"),
            E("movi106b", "地址二", "rtsp .rmvb"),
        ]),
        E("movi107", "《网上有缘》", children=[
            E("movi107a", "地址一", "mms .wmv"),
            H("movi107b", "地址二", "rtsp .rmvb"),
        ]),
        E("movi103", "《少爷威威》", children=[
            E("movi103a", "地址一", "mms .wmv"),
            H("movi103b", "地址二", "rtsp .rm"),
        ]),
        E("movi104", "《刑杀之法》", "mms .wmv"),
        E("movi113", "《后备甜心》", children=[
            E("movi113a", "地址一", "mms .wmv"),
            H("movi113b", "地址二", "rtsp .rm"),
        ]),
        E("movi114", "《至尊无上2》", children=[
            E("movi114a", "地址一", "rtsp .rm"),
            E("movi114b", "地址二", "rtsp .rm"),
        ]),
        E("movi118", "《新警察故事》", children=[
            E("movi118a", "上集", "rtsp .rmvb"),
            E("movi118b", "下集", "rtsp .rmvb"),
        ]),
        E("movi105", "《千机变2花都大战》", "rtsp .rmvb"),
        E("kakashitiaogou", "《龙凤斗》", "mms .wmv"),
        E("movi101", "《龙凤茶楼》", children=[
            E("movi101a", "上集", "rtsp .rm"),
            E("movi101b", "下集", "rtsp .rm"),
        ]),
        E("movi102", "《冷酷之心》", "mms .wmv"),
        E("movi109", "《母夜叉与花魁女》", "mms .wmv"),
        E("movi108", "《偷窥无罪II:诱人犯罪》"),
        E("movi110", "《老鼠爱上猫》", "mms .wmv"),
        E("shouji0", "《煎酿三宝》", children=[
            E("shouji0a", "地址一", "mms .wmv"),
            E("shouji0b", "地址二", "rtsp .rm"),
        ]),
        E("movi112", "《可可西里》", children=[
            E("movi112a", "地址一", "mms .wmv"),
            H("movi112b", "地址二", "mms .wmv"),
        ]),
        E("movi111", "《再战边缘》", children=[
            E("movi111a", "地址一", "rtsp .rmvb"),
            E("movi111b", "地址二", "rtsp .rmvb"),
        ]),
        E("movi117", "《旺角街头》", children=[
            E("movi117a", "全集", "rtsp .wmv"),
            H("movi117b", "下集", "rtsp .rmvb"),
        ]),
        E("movi115", "《A-1头条》", children=[
            E("movi115a", "上集", "rtsp .rmvb"),
            E("movi115b", "下集", "rtsp .rmvb"),
        ]),
        E("movi116", "《暗战III》", children=[
            E("movi116a", "全集", "mms .wmv"),
            H("movi116b", "下集", "rtsp .rm"),
        ]),
        E("movi119", "《2046》", children=[
            E("movi119a", "全集", "rtsp .rmvb"),
            H("movi119b", "下集", "rtsp .smi"),
        ]),
        E("movi120", "《黑色恐慌》", children=[
            E("movi120a", "上集", "mms .wmv"),
            E("movi120b", "下集", "mms .wmv"),
        ]),
        E("movi121", "《新恋爱世纪》", "mms .wmv"),
        # The one displayed entry with both an action and a submenu.
        E("movi122", "《功夫》", "mms .wmv", children=[
            E("movi122a", "地址一", "rtsp .rmvb"),
            E("movi122b", "地址二", "rtsp .rmvb"),
        ]),
        E("movi123", "《飞侠小白龙》", "mms .wmv"),
        E("movi124", "《千机变2花都大战》", "rtsp .rm"),
        E("movi125", "《麻辣教室》", "mms .wmv"),
        E("movi126", "下一页", children=[
            E("movi127", "暂时无更多"),
        ]),
    ])

    oumeimovie = E("oumeimovie", "欧美大片", children=[
        E("movi213", "《决战2025》", children=[
            E("movi213a", "地址一", "rtsp .rm"),
            H("movi213b", "地址二", "rtsp .rmvb"),
            H("movi213c", "地址三", "rtsp .rmvb"),
        ]),
        E("movi208", "《重返中世纪》", "mms .wmv"),
        E("movi202", "《80日环游世界》", children=[
            E("movi202a", "地址一", "rtsp .rm"),
            E("movi202b", "地址二", "rtsp .rm"),
        ]),
        E("movi201", "《艾丽卡》", children=[
            E("movi2010a", "地址一", "rtsp .rm"),
            H("movi2010b", "地址二", "rtsp .rmvb"),
        ]),
        E("movi210", "《野蛮女警》", children=[
            E("movi210a", "地址一", "rtsp .rm"),
            H("movi210b", "地址二", "mms .wmv"),
        ]),
        E("movi209", "《蜘蛛侠2》", children=[
            E("movi209a", "地址一", "rtsp .rmvb"),
            E("movi209b", "地址二", "rtsp .rmvb"),
        ]),
        E("shenhaida0", "《超时空圣战》", children=[
            E("shenhaida0a", "地址一", "rtsp .rmvb"),
            H("shenhaida0b", "地址二", "rtsp .rm"),
            H("shenhaida0c", "地址三", "mms .wmv"),
        ]),
        E("movi211", "《大蛇对大蟒》", children=[
            E("movi211a", "地址一", "mms .wmv"),
            H("movi211b", "地址二", "rtsp .rm"),
        ]),
        E("movi207", "《神鬼特工》", "mms .wmv"),
        E("movi204", "《刀锋战士II》", children=[
            E("movi204a", "地址一", "rtsp .rmvb"),
            E("movi204b", "地址二", "rtsp .rmvb"),
        ]),
        E("movi203", "《变相怪杰2》", "rtsp .rmvb"),
        E("movi205", "《重返中世纪》", children=[
            E("movi205a", "地址一", "mms .wmv"),
            H("movi205b", "地址二", "rtsp .rm"),
        ]),
        E("movi206", "《瞄准南半球》", children=[
            E("movi206a", "地址一", "rtsp .rmvb"),
            E("movi206b", "地址二", "rtsp .rmvb"),
        ]),
        E("movi212", "《星战前传III》", children=[
            E("movi212a", "上集", "rtsp .rm"),
            E("movi212b", "中集", "rtsp .rm"),
            E("movi212c", "下集", "rtsp .rm"),
        ]),
        E("movi214", "《怒海争锋》", "mms .wmv"),
        E("movi216", "《魔翼杀手2》", "mms .wmv"),
        E("movi215", "《武士》", children=[
            E("movi215a", "全集", "mms .wmv"),
            H("movi215b", "下集", "rtsp .rm"),
        ]),
        E("movi219", "《熊兄熊弟》", "mms .wmv"),
        E("movi218", "《上帝也疯狂》", "mms .wmv"),
        E("movi217", "《夜魔侠》", "rtsp .rm"),
        E("movi220", "《迷失世界首部曲》", "rtsp .rmvb"),
        E("movi221", "《华氏911》", "mms .wmv"),
        E("movi222", "《杀头角之子弹暴头》", "rtsp .smi"),
        E("movi223", "《教父3》", "mms .wmv"),
        E("movi224", "《钢琴家》", "mms .wmv"),
        E("movi225", "《第五元素》", "mms .wmv"),
        E("movi226", "下一页", children=[
            E("movi227", "暂无更多"),
        ]),
    ])

    rihanmovie = E("rihanmovie", "日韩电影", children=[
        E("movi303", "《良太的星期天》", children=[
            E("movi303a", "地址一", "mms .wmv"),
            E("movi303b", "地址二", "mms .asf"),
        ]),
        E("movi302", "《小姐真白》", "mms .wmv"),
        E("movi301", "《色即是空2》", "rtsp .rm"),
        E("movi304", "《红色妖姬》", children=[
            E("movi304a", "地址一", "rtsp .rm"),
            E("movi304b", "地址二", "rtsp .rm"),
        ]),
        E("movi310", "《地铁惊婚》", "rtsp .rm"),
        E("movi305", "《少女杀手》", children=[
            E("movi305a", "地址一", "rtsp .rmvb"),
            E("movi305b", "地址二", "rtsp .rmvb"),
        ]),
        E("movi309", "《黄头发》"),
        E("movi307", "《我的小小新娘》", "mms .wmv"),
        E("movi308", "《向左爱向右爱》"),
        E("movi306", "《大佬斗和尚2》", "mms .wmv"),
        E("movi311", "《野蛮女警》", "rtsp .rm"),
        E("movi312", "《速度与激情2》", children=[
            E("movi312a", "地址一", "rtsp .rmvb"),
            E("movi312b", "地址二", "rtsp .rmvb"),
        ]),
        E("movi313", "《我男朋友的罗曼史》", "rtsp .rmvb"),
        E("movi314", "《老师不是人》", "mms .wmv"),
        E("movi315", "《大佬斗和尚2》", "mms .wmv"),
        E("movi316", "更多日韩片", children=[
            E("movi317", "更新中"),
        ]),
    ])

    donghuamovie = E("donghuamovie", "动画天地", children=[
        E("movi401", "《花木兰》", "rtsp .rm"),
        E("movi403", "《哈尔的移动城堡》", "rtsp .rmvb"),
        E("movi402", "《海贼王》", children=[
            E("movi402a", "地址一", "rtsp .ram"),
            E("movi402b", "地址二", "rtsp .ram"),
            E("movi402c", "地址三", "rtsp .ram"),
        ]),
        E("movi404", "《万有引力》", children=[
            E("movi40401", "地址一", "mms .wmv"),
        ]),
        E("movi405", "《千与千寻3》", children=[
            E("movi405a", "地址一", "mms .wmv"),
            E("movi405b", "地址二", "mms .wmv"),
        ]),
        E("movi410", "《头文字D》", "mms .wmv"),
        E("movi406", "《圣斗士冥王篇》"),
        E("movi407", "《怪物史莱克2》", children=[
            E("movi406a", "地址一", "mms .wmv"),
        ]),
        E("movi408", "《机动战士高达》", children=[
            E("movi407a", "地址一", "rtsp .rmvb"),
            E("movi407b", "地址二", "rtsp .rmvb"),
        ]),
        E("movi409", "《幽游白书》"),
        E("movi411", "《小马精灵》", "rtsp .rmvb"),
        E("movi412", "《熊兄熊弟》", "mms .wmv"),
        E("movi413", "更多动画片", children=[
            E("movi414", "期待更新中"),
        ]),
    ])

    lianxumovie = E("lianxumovie", "连续剧场")

    othermovie = E("othermovie", "其他电影", children=[
        E("movi606", "我猜我猜(5月22日)1最新", "rtsp .rm"),
        E("movi601", "我猜我猜(5月22日)2最新", "rtsp .rm"),
        E("movi605", "我猜我猜(5月15日)1最新", "rtsp .rmvb"),
        E("movi602", "我猜我猜(5月15日)2最新", "rtsp .rmvb"),
        E("movi609", "我猜我猜(5月08日)1最新", "rtsp .rmvb"),
        E("movi607", "我猜我猜(5月08日)2最新", "rtsp .rm"),
        E("movi603", "我猜我猜(9月06日)", "rtsp .rm"),
        E("movi608", "我猜我猜(10月11日)", "rtsp .rm"),
        E("movi604", "我猜我猜(10月24日)", "rtsp .rm"),
        E("movi610", "我猜我猜(11月12日)", "rtsp .rm"),
        E("mtv003", "MTV", children=[
            E("zhanshimeiyou01", "暂无"),
        ]),
        E("gaoxiaoduanpian0", "搞笑段片", children=[
            E("zhanshimeiyou02", "暂无"),
        ]),
        E("xiangshengxiaopin0", "相声小品", children=[
            E("xiangshengxiaopin01", "卖拐", "rtsp .rm"),
            E("xiangshengxiaopin02", "卖车", "mms .wmv"),
            E("xiaopinxin0", "心病", "mms .wmv"),
            E("xiangshengxiaopin03", "戏迷", "rtsp .rm"),
            E("xiangshengxiaopin04", "得寸近尺", "rtsp .rm"),
            E("xiangshengxiaopin05", "我和爸爸换角色", "rtsp .rm"),
            E("xiangshengxiaopin06", "马路情歌", "rtsp .rm"),
            E("xiangshengxiaopin07", "新夜行记", "mms .wmv"),
        ]),
        E("shoufeidetv", "收费网络电视台", children=[
            E("shoufeidetv01", "更新中"),
        ]),
    ])

    tvmovie = E("tvmovie", "电视台", children=[
        E("rihan001", "《开心鬼上错身5》", children=[
            E("jlxj0a", "地址一", "/re_/m1.asx"),
            H("jlxj0b", "地址二", "rtsp .rm"),
        ]),
        H("mulaiyiIII", "《蜡笔小新》", children=[
            E("mulaiyiIII0a", "地址一", "pnm .rm"),
            H("mulaiyiIII0b", "地址二", "rtsp .rm"),
        ]),
        E("oumei001", "《良太的夏天》", "/re_/m2.asx"),
        E("kaixingui001", "《做头》", "/re_/m3.asx"),
        H("zirimovie01", "《中印战争》", children=[
            E("zirimovie01a", "地址一", "rtsp .rm"),
            E("zirimovie01b", "地址二", "rtsp .rm"),
        ]),
        E("mianfeide0", "《紫日》", "rtsp .rm"),
        E("mianfeide1", "《幽游白书》", "rtsp .rm"),
        E("znqjrha0", "《梦幻厨房》", children=[
            E("znqjrha0a", "地址一", "mms .wmv"),
            E("znqjrha0b", "地址二", "mms .wmv"),
        ]),
        H("fengkuangtvzixunm", "电视台:凤凰资讯台", "/re_/fhzx.asx"),
        E("mianfeitv0", "免费网络电视台", children=[
            E("mianfeitv01", "电视台:ChannelV音乐台", "/re_/channelv.asx"),
            H("mianfeitv0mtv", "电视台:MTV亚洲台", "/re_/channelv.asx"),
            E("mianfeitv03", "电视台:凤凰中文台", "/re_/fhzw.asx"),
            E("mianfeitv07", "电视台:凤凰电影台", "/re_/fhdy.asx"),
            E("mianfeitv12", "电视台:凤凰资讯台", "/re_/fhzx.asx"),
            H("mianfeitv15", "电视台:台湾华娱台", "/re_/huayu.asx"),
            E("mianfeitv06", "电视台:江苏卫视台", "/re_/giga.asx"),
            H("mianfeitv04", "电视台:台湾华视台", "/re_/xkws.asx"),
            H("mianfeitv02", "电视台:法国时尚台", "/re_/hbo.asx"),
            E("mianfeitv10", "电视台:东风卫视台", "/re_/tvb8.asx"),
            E("mianfeitv13", "电视台:日本NBS台", "/re_/nbstv.asx"),
            E("mianfeitv05", "电视台:韩国国际", "/re_/hggj.asx"),
            H("mianfeitv14", "电视台:韩国iTV", "/re_/hanguoiTV.asx"),
            E("mianfeitv09", "电视台:CNN新闻台", "/re_/cnnn.asx"),
            E("mianfeitv08", "电视台:ABC新闻台", "/re_/abcn.asx"),
            E("mianfeitv11", "电视台:中央电视台", children=[
                E("mianfeitv1101", "中央电视1套", "/re_/c1.asx"),
                E("mianfeitv1105", "中央电视体育台(体育节目直播)",
                  "/re_/c5.asx"),
                E("mianfeitv1106", "中央电视电影台", "/re_/c6.asx"),
                E("mianfeitv1108", "中央电视新闻台", "/re_/c8.asx"),
            ]),
        ]),
    ])

    helpmovie = E("helpmovie", "帮助", children=[
        E("bibeisoft", "*必备软件*", children=[
            E("Realplayer8", "·RealOne 2.0 简体中文版", "help"),
            E("MicMedia9", "·Microsoft Media Player9 简体版", "help"),
            E("divx4", "·DivX Video 5.1最新版", "help"),
        ]),
        E("moviesdown", "电影下载软件", children=[
            E("moviesdown01", "影像传送带V1.82", "help"),
            E("moviesdown02", "贪婪(BT)V2.6 汉化版", "help"),
            E("moviesdown03", "Streambox VCR V1.0 汉化版", "help"),
        ]),
        E("fuzhutool01", "辅助工具", children=[
            E("moviegongneng", "电影播放优化", "help"),
        ]),
        E("wentibaogao0", "访问主页", children=[
            E("wentibaogao01", "官方主页"),
            E("wentibaogao02", "问题报告", "help"),
            E("wentibaogao03", "反馈作者", "help"),
        ]),
        E("softshengming", "软件声明", "help"),
        E("about", "关于", "help"),
    ])

    nettvtv = E("nettvtv", "网络电视", children=[
        E("nettvtvvv", "收费网络电视台", children=[
            E("nettvtv1", "ChannelV", "mms"),
            E("nettvtv2", "凤凰中文台", "mms"),
            E("nettvtv3", "凤凰咨询台", "mms"),
            E("nettvtv4", "美亚电视台", "mms"),
            E("nettvtv5", "华视音乐台", "mms .asx"),
            E("nettvtv6", "澳门新闻台", "mms .asf"),
            E("nettvtv7", "东亚电视台", "mms"),
            E("nettvtv8", "星空卫视台", "mms"),
            E("nettvtv9", "南京影视台", "rtsp .rm"),
            E("nettvtv10", "无锡电视台", "mms"),
            E("nettvtv11", "浙江影视台", "mms .asx"),
            E("nettvtv12", "陕西体育台", "mms"),
            E("nettvtv13", "经典电视台", "mms"),
            E("nettvtv14", "阿里郎电视台", "mmst"),
            E("nettvtv15", "基督电视台", "mms .asf"),
            E("nettvtv16", "更多更新中..."),
        ]),
    ])

    # "第22集" of 精武门 is hidden and still carries a target of its own as
    # well as a submenu; nothing below it is ever displayed.
    jingwumen_more = (
        [E("lianxuf30123", "更多地址", "rtsp .rm")]
        + episodes("lianxuf301", 24, 36, "rtsp .rm", hidden=True)
        + episodes("lianxuf301", 37, 40, "http .rm", hidden=True))

    kenan = [
        ("千金杀人事件(上)", False), ("千金杀人事件(下)", False),
        ("优秀锦旗被割事件", False), ("卡拉OK杀人事件", False),
        ("江户柯蓝诱拐事件", False), ("崛田三兄弟杀人事件", False),
        ("敷面膜杀人事件", False), ("雪山山庄杀人事件", False),
        ("作文应聘", True), ("想入非非", True), ("圣诞故事", True),
        ("生日快乐", True), ("冒充风雅", True), ("结婚纪念日", True),
    ]

    lianxuform30 = E("lianxuform30", "连续剧", children=[
        E("lianxuf301", "精武门(20集)", children=(
            episodes("lianxuf301", 1, 15, "rtsp .rmvb")
            + [H("lianxuf000", "更多")]
            + episodes("lianxuf301", 16, 20, "rtsp .rmvb")
            + [H("lianxuf30121", "第21集", "rtsp .rm"),
               H("lianxuf30122", "第22集", "rtsp .rm",
                 children=jingwumen_more)])),
        E("lianxuf302", "火影忍者(92集)", children=[
            E("lianxuf30201", "整理中"),
        ]),
        E("lianxuf303", "魔女学院(32集)", children=[
            E("lianxuf30301", "整理中"),
        ]),
        E("lianxuf304", "隋唐英雄传(38集)",
          children=episodes("lianxuf304", 1, 25, "rtsp .rmvb")),
        E("lianxuf305", "半个月亮(20集)", children=(
            episodes("lianxuf305", 1, 20, "rtsp .rmvb")
            + episodes("lianxuf305", 21, 23, "rtsp .rmvb", hidden=True))),
        E("lianxuf306", "名侦探柯蓝(动画片)", children=[
            Node("lianxuf306%02d" % (i + 1), cap, "rtsp .rm", hid)
            for i, (cap, hid) in enumerate(kenan)
        ]),
        E("lianxuf307", "中国式离婚(20集)", children=[
            E("lianxuf307a", "更新中"),
        ]),
        E("lianxuf308", "大唐双龙传(20集)", children=[
            E("lianxuf308a", "调整中"),
        ]),
        E("lianxuf310", "新娘十八岁(21集)", children=[
            E("lianxuf310a", "更新中"),
        ]),
        E("lianxuf309", "皇太子的初恋(30集)", children=[
            E("lianxuf309a", "更新中"),
        ]),
    ])

    return [
        ("Form1", [newgengxin, huayumovie, oumeimovie, rihanmovie,
                   donghuamovie, lianxumovie, othermovie, tvmovie,
                   helpmovie]),
        ("Form3", [nettvtv, lianxuform30]),
    ]


# --------------------------------------------------------------------------
# Stream addresses
#
# Sources of one title ("地址一", "地址二") sit on different servers; parts
# of one film and episodes of one series share a server and a folder and are
# told apart by the last path segment only.

ADDR = {
    # 华语影视
    "movi106a": "rtsp://192.0.2.15/movie/天下有贼/天下有贼1.rmvb",
    "movi106b": "rtsp://vod1.stream.example/hy/tianxiayouzei.rmvb",
    "movi107a": "mms://192.0.2.21/film/网上有缘.wmv",
    "movi107b": "rtsp://198.51.100.14:554/movie/wangshangyouyuan.rmvb",
    "movi103a": "mms://192.0.2.21/film/少爷威威.wmv",
    "movi103b": "rtsp://198.51.100.14:554/movie/shaoyeweiwei.rm",
    "movi104": "mms://192.0.2.21/film/刑杀之法.wmv",
    "movi113a": "mms://192.0.2.21/film/后备甜心.wmv",
    "movi113b": "rtsp://198.51.100.14:554/movie/houbeitianxin.rm",
    "movi114a": "rtsp://203.0.113.9/dy/zhizunwushang2.rm",
    "movi114b": "rtsp://rm.movies.example:6666/hk/至尊无上2.rm",
    "movi118a": "rtsp://203.0.113.9/dy/新警察故事/新警察故事1.rmvb",
    "movi118b": "rtsp://203.0.113.9/dy/新警察故事/新警察故事2.rmvb",
    "movi105": "rtsp://vod1.stream.example/hy/千机变2花都大战.rmvb",
    "kakashitiaogou": "mms://wm.cinema.example/movie/longfengdou.wmv",
    "movi101a": "rtsp://203.0.113.9/dy/longfengchalou/lfcl_CD1.rm",
    "movi101b": "rtsp://203.0.113.9/dy/longfengchalou/lfcl_CD2.rm",
    "movi102": "mms://192.0.2.21/film/冷酷之心.wmv",
    "movi109": "mms://192.0.2.22/film/母夜叉与花魁女.wmv",
    "movi110": "mms://192.0.2.22/film/老鼠爱上猫.wmv",
    "shouji0a": "mms://192.0.2.22/film/煎酿三宝.wmv",
    "shouji0b": "rtsp://198.51.100.14:554/movie/jianniangsanbao.rm",
    "movi112a": "mms://wm.cinema.example/movie/kekexili.wmv",
    "movi112b": "mms://192.0.2.22:1756/film/可可西里.wmv",
    "movi111a": "rtsp://203.0.113.9/dy/再战边缘.rmvb",
    "movi111b": "rtsp://vod1.stream.example/hy/zaizhanbianyuan.rmvb",
    "movi117a": "rtsp://203.0.113.9:555/dy/旺角街头/旺角街头.wmv",
    "movi117b": "rtsp://guest:wj2005@vod2.stream.example/hy/wangjiaojietou/wjjt_b.rmvb",
    "movi115a": "rtsp://203.0.113.9/dy/A-1头条/A-1头条A.rmvb",
    "movi115b": "rtsp://203.0.113.9/dy/A-1头条/A-1头条B.rmvb",
    "movi116a": "mms://192.0.2.22/film/暗战III.wmv",
    "movi116b": "rtsp://198.51.100.14:554/movie/anzhan3/anzhan3_b.rm",
    "movi119a": "rtsp://203.0.113.9/dy/[2046]/2046.rmvb",
    "movi119b": "rtsp://198.51.100.14:554/movie/2046/2046_b.smi",
    "movi120a": "mms://192.0.2.22/film/黑色恐慌/黑色恐慌1.wmv",
    "movi120b": "mms://192.0.2.22/film/黑色恐慌/黑色恐慌2.wmv",
    "movi121": "mms://wm.cinema.example/movie/xinlianaishiji.wmv",
    "movi122": "mms://192.0.2.22/film/功夫（国语）.wmv",
    "movi122a": "rtsp://203.0.113.9/dy/gongfu.rmvb",
    "movi122b": "rtsp://vod1.stream.example/hy/功夫.rmvb",
    "movi123": "mms://192.0.2.22/film/飞侠小白龙.wmv",
    "movi124": "rtsp://kesm:mv2005@198.51.100.60/vip/qianjibian2.rm",
    "movi125": "mms://wm.cinema.example/D:/movie/malajiaoshi.wmv",

    # 欧美大片
    "movi213a": "rtsp://198.51.100.23/oumei/决战2025.rm",
    "movi213b": "rtsp://rm.movies.example:6666/us/juezhan2025.rmvb",
    "movi213c": "rtsp://203.0.113.44:5454/om/jz2025.rmvb",
    "movi208": "mms://192.0.2.31/oumei/重返中世纪.wmv",
    "movi202a": "rtsp://198.51.100.23/oumei/80日环游世界.rm",
    "movi202b": "rtsp://203.0.113.44:5454/om/80days.rm",
    "movi2010a": "rtsp://vip:film88@198.51.100.60/vip/erica.rm",
    "movi2010b": "rtsp://rm.movies.example:6666/us/[艾丽卡]/erica.rmvb",
    "movi210a": "rtsp://198.51.100.23/oumei/野蛮女警.rm",
    "movi210b": "mms://192.0.2.31/oumei/yemannvjing.wmv",
    "movi209a": "rtsp://198.51.100.23/oumei/new!/spiderman2.rmvb",
    "movi209b": "rtsp://vod1.stream.example/om/spiderman2.rmvb",
    "shenhaida0a": "rtsp://198.51.100.23/oumei/超时空圣战.rmvb",
    "shenhaida0b": "rtsp://203.0.113.44:5454/om/chaoshikong.rm",
    "shenhaida0c": "mms://192.0.2.31/oumei/chaoshikongshengzhan.wmv",
    "movi211a": "mms://192.0.2.31/oumei/大蛇对大蟒.wmv",
    "movi211b": "rtsp://203.0.113.44:5454/om/dashedui.rm",
    "movi207": "mms://wm.cinema.example/oumei/shenguitegong.wmv",
    "movi204a": "rtsp://198.51.100.23/oumei/刀锋战士II.rmvb",
    "movi204b": "rtsp://vod1.stream.example/om/blade2.rmvb",
    "movi203": "rtsp://198.51.100.23/oumei/变相怪杰2.rmvb",
    "movi205a": "mms://192.0.2.31/oumei/重返中世纪.wmv",
    "movi205b": "rtsp://203.0.113.44:5454/om/chongfanzhongshiji.rm",
    "movi206a": "rtsp://198.51.100.23/oumei/瞄准南半球.rmvb",
    "movi206b": "rtsp://198.51.100.23/oumei/瞄准南半球.rmvb",
    "movi212a": "rtsp://198.51.100.23/oumei/星战前传III/01.rm",
    "movi212b": "rtsp://198.51.100.23/oumei/星战前传III/02.rm",
    "movi212c": "rtsp://198.51.100.23/oumei/星战前传III/03.rm",
    "movi214": "mms://192.0.2.31/oumei/怒海争锋.wmv",
    "movi216": "mms://192.0.2.31/oumei/魔翼杀手2.wmv",
    "movi215a": "mms://wm.cinema.example/oumei/wushi.wmv",
    "movi215b": "rtsp://203.0.113.44:5454/om/wushi/wushi_b.rm",
    "movi219": "mms://192.0.2.33/donghua/熊兄熊弟.wmv",
    "movi218": "mms://192.0.2.31/oumei/上帝也疯狂.wmv",
    "movi217": "rtsp://203.0.113.44:5454/om/daredevil.rm",
    "movi220": "rtsp://198.51.100.23/oumei/mishishijie.rmvb迷失世界首部曲",
    "movi221": "mms://192.0.2.31/oumei/华氏911.wmv",
    "movi222": "rtsp://vod1.stream.example/om/shatoujiao.smi",
    "movi223": "mms://wm.cinema.example/oumei/jiaofu3.wmv",
    "movi224": "mms://192.0.2.31/oumei/钢琴家.wmv",
    "movi225": "mms://192.0.2.31/oumei/film@vod/the5thelement.wmv",

    # 日韩电影
    "movi303a": "mms://192.0.2.35/rihan/良太的星期天.wmv",
    "movi303b": "mms://asf.media.example/rihan/liangtai.asf",
    "movi302": "mms://192.0.2.35/rihan/小姐真白.wmv",
    "movi301": "rtsp://203.0.113.50/rh/色即是空2.rm",
    "movi304a": "rtsp://203.0.113.50/rh/红色妖姬.rm",
    "movi304b": "rtsp://vod2.stream.example:563/rh/hongseyaoji.rm",
    "movi310": "rtsp://203.0.113.50/rh/地铁惊婚.rm",
    "movi305a": "rtsp://member:rh2005@203.0.113.70/vip/shaonvshashou.rmvb",
    "movi305b": "rtsp://member:rh2005@vip.movies.example/rh/shaonvshashou.rmvb",
    "movi307": "mms://192.0.2.35/rihan/我的小小新娘.wmv",
    "movi306": "mms://192.0.2.35/rihan/大佬斗和尚2.wmv",
    "movi311": "rtsp://203.0.113.50/rh/yemannvjing.rm",
    "movi312a": "rtsp://203.0.113.50/rh/速度与激情2.rmvb",
    "movi312b": "rtsp://vod2.stream.example:563/rh/suduyujiqing2.rmvb",
    "movi313": "rtsp://203.0.113.50/rh/我男朋友的罗曼史.rmvb",
    "movi314": "mms://192.0.2.35/rihan/老师不是人.wmv",
    "movi315": "mms://192.0.2.35/rihan/大佬斗和尚2.wmv",

    # 动画天地
    "movi401": "rtsp://anime.vod.example/dh/花木兰.rm",
    "movi403": "rtsp://anime.vod.example/dh/哈尔的移动城堡.rmvb",
    "movi402a": "rtsp://anime.vod.example/dh/onepiece.ram",
    "movi402b": "rtsp://anime.vod.example/dh/onepiece.ram",
    "movi402c": "rtsp://anime.vod.example/dh/onepiece.ram",
    "movi40401": "mms://192.0.2.33/donghua/万有引力.wmv",
    "movi405a": "mms://192.0.2.33/donghua/千与千寻3.wmv",
    "movi405b": "mms://wm.cinema.example/donghua/qianyuqianxun.wmv",
    "movi410": "mms://192.0.2.33/donghua/头文字D.wmv",
    "movi406a": "mms://192.0.2.33/donghua/怪物史莱克2.wmv",
    "movi407a": "rtsp://anime.vod.example/dh/机动战士高达.rmvb",
    "movi407b": "rtsp://anime.vod.example/dh/gundam.rmvb",
    "movi411": "rtsp://anime.vod.example/dh/小马精灵.rmvb",
    "movi412": "mms://192.0.2.33/donghua/熊兄熊弟.wmv",

    # 其他电影
    "movi606": "rtsp://198.51.100.90:7070/zongyi/我猜我猜0522/我猜我猜1.rm",
    "movi601": "rtsp://198.51.100.90:7070/zongyi/我猜我猜0522/我猜我猜2.rm",
    "movi605": "rtsp://198.51.100.90:7070/zongyi/wocai0515_1.rmvb",
    "movi602": "rtsp://198.51.100.90:7070/zongyi/wocai0515_2.rmvb",
    "movi609": "rtsp://198.51.100.90:7070/zongyi/wocai0508_1.rmvb",
    "movi607": "rtsp://198.51.100.90:7070/zongyi/我猜我猜0522/我猜我猜2.rm",
    "movi603": "rtsp://zongyi.tv.example/wocai/wocai0906.rm",
    "movi608": "rtsp://zongyi.tv.example/wocai/wocai1011.rm",
    "movi604": "rtsp://zongyi.tv.example/wocai/wocai1024.rm",
    "movi610": "rtsp://zongyi.tv.example/wocai/wocai1112.rm",
    "xiangshengxiaopin01": "rtsp://xiaopin.tv.example/xiaopin/卖拐.rm",
    "xiangshengxiaopin02": "mms://xiaopin.tv.example:554/xiaopin/卖车.wmv",
    "xiaopinxin0": "mms://xiaopin.tv.example:554/xiaopin/心病.wmv",
    "xiangshengxiaopin03": "rtsp://xiaopin.tv.example/xiaopin/戏迷.rm",
    "xiangshengxiaopin04": "rtsp://xiaopin.tv.example/xiaopin/得寸近尺.rm",
    "xiangshengxiaopin05": "rtsp://xiaopin.tv.example/xiaopin/我和爸爸换角色.rm",
    "xiangshengxiaopin06": "rtsp://xiaopin.tv.example/xiaopin/马路情歌.rm",
    "xiangshengxiaopin07": "mms://xiaopin.tv.example:554/xiaopin/新夜行记.wmv",

    # 电视台 (免费观看)
    "jlxj0b": "rtsp://203.0.113.80/free/zhongyinzhanzheng.rm",
    "mulaiyiIII0a": "pnm://198.51.100.101/cartoon/labixiaoxin.rm",
    "mulaiyiIII0b": "rtsp://198.51.100.101/cartoon/蜡笔小新.rm",
    "zirimovie01a": "rtsp://203.0.113.80/free/中印战争.rm",
    "zirimovie01b": "rtsp://203.0.113.80/free/zhongyinzhanzheng.rm",
    "mianfeide0": "rtsp://203.0.113.80/free/紫日.rm",
    "mianfeide1": "rtsp://203.0.113.80/free/youyoubaishu.rm",
    "znqjrha0a": "mms://192.0.2.90/free/梦幻厨房.wmv",
    "znqjrha0b": "mms://free.media.example/mhcf.wmv",

    # 网络电视 (live channels)
    "nettvtv1": "mms://live1.tv.example/channelv",
    "nettvtv2": "mms://192.0.2.120:554/fhzw",
    "nettvtv3": "mms://192.0.2.120:554/fhzx",
    "nettvtv4": "mms://live1.tv.example/meiya",
    "nettvtv5": "mms://198.51.100.121/live/ctsmusic.asx",
    "nettvtv6": "mms://198.51.100.121:1756/live/macaunews.asf",
    "nettvtv7": "mms://192.0.2.120:554/dongya",
    "nettvtv8": "mms://live1.tv.example/xingkong",
    "nettvtv9": "rtsp://198.51.100.122/live/njys.rm",
    "nettvtv10": "mms://192.0.2.121/wuxitv",
    "nettvtv11": "mms://198.51.100.121/live/zjys.asx",
    "nettvtv12": "mms://192.0.2.121/sxty",
    "nettvtv13": "mms://live2.tv.example/jingdian",
    "nettvtv14": "mmst://192.0.2.125/arirang",
    "nettvtv15": "mms://live2.tv.example/jidu.asf",
}


def series_addresses():
    """Episode addresses: one server and folder per series, the episode
    number (two digits) ending the last path segment."""
    a = {}
    for n in range(1, 21):
        a["lianxuf301%02d" % n] = (
            "rtsp://192.0.2.40:554/lianxuju/精武门/%02d.rmvb" % n)
    for n in range(21, 37):
        a["lianxuf301%02d" % n] = (
            "rtsp://rm.drama.example:563/jingwumen/%02d.rm" % n)
    for n in range(37, 41):
        a["lianxuf301%02d" % n] = "http://198.51.100.77:8000/jwm/%02d.rm" % n
    for n in range(1, 26):
        a["lianxuf304%02d" % n] = (
            "rtsp://203.0.113.25/隋唐英雄传/隋唐英雄传%02d.rmvb" % n)
    for n in range(1, 24):
        a["lianxuf305%02d" % n] = (
            "rtsp://198.51.100.52:7070/bangeyueliang/%02d.rmvb" % n)
    for n in range(1, 15):
        a["lianxuf306%02d" % n] = (
            "rtsp://vod2.anime.example:5541/名侦探柯南/%02d.rm" % n)
    return a


# --------------------------------------------------------------------------
# Playlists of the program folder: file stem -> (title, live or VOD address)

PLAYLISTS = collections.OrderedDict([
    ("m1", ("开心鬼上错身5", "mms://192.0.2.200/vod/kaixingui5.wmv")),
    ("m2", ("良太的夏天", "mms://192.0.2.200/vod/liangtaidexiatian.wmv")),
    ("m3", ("做头", "mms://192.0.2.200/vod/zuotou.wmv")),
    ("fhzx", ("凤凰资讯台", "mms://live3.tv.example/fhzx")),
    ("channelv", ("ChannelV音乐台", "mms://live3.tv.example/channelv")),
    ("fhzw", ("凤凰中文台", "mms://live3.tv.example/fhzw")),
    ("fhdy", ("凤凰电影台", "mms://live3.tv.example/fhdy")),
    ("huayu", ("台湾华娱台", "mms://203.0.113.150/huayu")),
    ("giga", ("江苏卫视台", "mms://203.0.113.150/jsws")),
    ("xkws", ("台湾华视台", "mms://203.0.113.150/cts")),
    ("hbo", ("法国时尚台", "mms://203.0.113.151/fashiontv")),
    ("tvb8", ("东风卫视台", "mms://203.0.113.151/dongfeng")),
    ("nbstv", ("日本NBS台", "mms://live4.tv.example/nbs")),
    ("hggj", ("韩国国际", "mms://live4.tv.example/arirang")),
    ("hanguoiTV", ("韩国iTV", "mms://live4.tv.example/itv")),
    ("cnnn", ("CNN新闻台", "mms://198.51.100.160/cnn")),
    ("abcn", ("ABC新闻台", "mms://198.51.100.160/abc")),
    ("c1", ("中央电视1套", "mms://198.51.100.161/cctv1")),
    ("c5", ("中央电视体育台", "mms://198.51.100.161/cctv5")),
    ("c6", ("中央电视电影台", "mms://198.51.100.161/cctv6")),
    ("c8", ("中央电视新闻台", "mms://198.51.100.161/cctvnews")),
])


def asx_text(title, href):
    return ('<ASX version="3.0">\n'
            '  <TITLE>%s</TITLE>\n'
            '  <ENTRY>\n'
            '    <TITLE>%s</TITLE>\n'
            '    <REF HREF="%s" />\n'
            '  </ENTRY>\n'
            '</ASX>\n') % (title, title, href)


# --------------------------------------------------------------------------
# Address anatomy

FILE_TYPES = ("rmvb", "rm", "ram", "smi", "wmv", "asf", "asx")
# A file type is the last ".ext" of the last path segment with a known
# extension not followed by another ASCII letter or digit; one address has
# the film's title written after its file type.
FILE_TYPE_RE = re.compile(r"\.(%s)(?![A-Za-z0-9])" % "|".join(FILE_TYPES),
                          re.IGNORECASE)
ADDRESS_RE = re.compile(r"^([a-z]+)://([^/]+)(/.*)$")


class Address:
    def __init__(self, text):
        m = ADDRESS_RE.match(text)
        assert m, "malformed stream address: " + text
        self.text = text
        self.scheme = m.group(1)
        authority = m.group(2)
        self.path = m.group(3)
        self.userinfo = None
        if "@" in authority:
            self.userinfo, authority = authority.rsplit("@", 1)
            assert re.fullmatch(r"[A-Za-z0-9]+:[A-Za-z0-9]+", self.userinfo)
        self.port = None
        if ":" in authority:
            authority, port = authority.split(":")
            self.port = int(port)
        self.host = authority
        self.is_ipv4 = bool(re.fullmatch(r"\d+\.\d+\.\d+\.\d+", self.host))
        last = self.path.rsplit("/", 1)[1]
        self.last_segment = last
        found = list(FILE_TYPE_RE.finditer(last))
        self.file_type = "." + found[-1].group(1).lower() if found else None
        self.after_type = last[found[-1].end():] if found else ""
        self.non_ascii = any(ord(c) > 0x7F for c in text)


RESERVED_NETS = [ipaddress.ip_network(n) for n in
                 ("192.0.2.0/24", "198.51.100.0/24", "203.0.113.0/24")]


def reserved_host(host):
    if re.fullmatch(r"\d+\.\d+\.\d+\.\d+", host):
        ip = ipaddress.ip_address(host)
        return any(ip in net for net in RESERVED_NETS)
    return host.endswith(".example")


# --------------------------------------------------------------------------
# Expected figures

ENTRY_TABLE = {
    # (scheme, file type): (entries, of them shown); outside the help menu
    ("rtsp", ".rmvb"): (106, 98),
    ("rtsp", ".rm"): (77, 44),
    ("rtsp", ".ram"): (3, 3),
    ("rtsp", ".smi"): (2, 1),
    ("rtsp", ".wmv"): (1, 1),
    ("mms", ".wmv"): (50, 47),
    ("mms", None): (9, 9),
    ("mms", ".asf"): (3, 3),
    ("mms", ".asx"): (2, 2),
    ("mmst", None): (1, 1),
    ("pnm", ".rm"): (1, 0),
    ("http", ".rm"): (4, 0),
    ("playlist", ".asx"): (23, 17),
}

ALLOWED_PORTS = {
    "rtsp": {554, 555, 563, 5454, 5541, 6666, 7070},
    "mms": {554, 1756},
    "http": {8000},
}

CREDENTIALED = {"movi124", "movi2010a", "movi305a", "movi305b", "movi117b"}

SHARED = [
    {"movi208", "movi205a"},
    {"movi206a", "movi206b"},
    {"movi402a", "movi402b", "movi402c"},
    {"movi219", "movi412"},
    {"movi306", "movi315"},
    {"movi601", "movi607"},
    {"jlxj0b", "zirimovie01b"},
    {"mianfeitv12", "fengkuangtvzixunm"},
    {"mianfeitv01", "mianfeitv0mtv"},
]

HELP_ENTRIES = {"Realplayer8", "MicMedia9", "divx4", "moviesdown01",
                "moviesdown02", "moviesdown03", "moviegongneng",
                "wentibaogao02", "wentibaogao03", "softshengming", "about"}

NEVER_POPPED = {"newgengxin", "lianxumovie"}


def walk(carriers):
    """Yields (carrier, top menu, node, depth, hidden-or-below) depth first;
    top-level menus have depth 1."""
    def rec(carrier, top, node, depth, dark):
        dark = dark or node.hidden
        yield carrier, top, node, depth, dark
        for child in node.children:
            yield from rec(carrier, top, child, depth + 1, dark)
    for carrier, menus in carriers:
        for menu in menus:
            yield from rec(carrier, menu.name, menu, 1, False)


def resolve(carriers):
    streams = dict(ADDR)
    streams.update(series_addresses())
    used = set()
    for _, _, node, _, _ in walk(carriers):
        act = node.act
        if act is None or act == "help":
            continue
        if act.startswith("/re_/"):
            node.target = act
            continue
        assert node.name in streams, "no address for " + node.name
        node.target = streams[node.name]
        used.add(node.name)
        addr = Address(node.target)
        parts = act.split()
        assert addr.scheme == parts[0], node.name
        assert addr.file_type == (parts[1] if len(parts) > 1 else None), \
            (node.name, addr.file_type)
    unused = set(streams) - used
    assert not unused, "addresses for unknown entries: %s" % sorted(unused)


def check(carriers):
    rows = list(walk(carriers))
    names = [n.name for _, _, n, _, _ in rows]
    assert len(names) == len(set(names)) == 392, len(names)
    per_carrier = collections.Counter(c for c, _, _, _, _ in rows)
    assert per_carrier == {"Form1": 254, "Form3": 138}, per_carrier
    tops = [(c, n.name) for c, _, n, d, _ in rows if d == 1]
    assert [t for c, t in tops if c == "Form1"] == [
        "newgengxin", "huayumovie", "oumeimovie", "rihanmovie",
        "donghuamovie", "lianxumovie", "othermovie", "tvmovie", "helpmovie"]
    assert [t for c, t in tops if c == "Form3"] == ["nettvtv", "lianxuform30"]

    below = [r for r in rows if r[3] > 1]
    assert len(below) == 381
    dark = [r for r in below if r[4]]
    unseen = [r for r in below if not r[4] and r[1] in NEVER_POPPED]
    shown = [r for r in below if not r[4] and r[1] not in NEVER_POPPED]
    assert (len(shown), len(dark), len(unseen)) == (320, 59, 2), \
        (len(shown), len(dark), len(unseen))
    assert max(r[3] for r in rows) == 4

    for _, _, n, d, _ in rows:
        assert re.fullmatch(r"[A-Za-z0-9]{1,19}", n.name), n.name
        assert 0 < len(n.caption) <= 28, n.name
        if d == 1:
            assert not n.hidden and n.act is None
            assert bool(n.children) == (n.name != "lianxumovie")

    # Scheme x file type, outside the help menu.
    table = collections.defaultdict(lambda: [0, 0])
    addrs = {}
    for _, top, n, _, is_dark in rows:
        if n.target is None or top == "helpmovie":
            continue
        if n.act.startswith("/re_/"):
            key = ("playlist", ".asx")
        else:
            a = addrs[n.name] = Address(n.target)
            key = (a.scheme, a.file_type)
        table[key][0] += 1
        if not is_dark:
            table[key][1] += 1
    assert {k: tuple(v) for k, v in table.items()} == ENTRY_TABLE, dict(table)

    # The stream addresses.
    al = list(addrs.values())
    assert len(al) == 259
    assert all(reserved_host(a.host) for a in al)
    assert sum(a.is_ipv4 for a in al) == 180, sum(a.is_ipv4 for a in al)
    assert sum(not a.is_ipv4 for a in al) == 79
    assert sum(a.port is None for a in al) == 149, \
        sum(a.port is None for a in al)
    used_ports = collections.defaultdict(set)
    for a in al:
        if a.port is not None:
            used_ports[a.scheme].add(a.port)
    assert dict(used_ports) == ALLOWED_PORTS, dict(used_ports)
    assert all(a.port == 8000 for a in al if a.scheme == "http")
    creds = {n for n, a in addrs.items() if a.userinfo}
    assert creds == CREDENTIALED, creds
    assert all(addrs[n].scheme == "rtsp" for n in creds)
    assert sum(a.non_ascii for a in al) == 140, sum(a.non_ascii for a in al)

    # Oddities of the paths.
    def count(pred):
        return sum(1 for a in al if pred(a))
    assert count(lambda a: "[" in a.path and "]" in a.path) >= 1
    assert count(lambda a: "（" in a.path and "）" in a.path) >= 1
    assert count(lambda a: "!" in a.path) >= 1
    assert count(lambda a: "@" in a.path) >= 1
    assert count(lambda a: re.search(r"/[A-Za-z]:/", a.path)) >= 1
    assert count(lambda a: a.after_type) == 1

    # Shared targets: exactly the listed groups.
    by_target = collections.defaultdict(set)
    for _, top, n, _, _ in rows:
        if n.target is not None:
            by_target[n.target].add(n.name)
    groups = sorted(sorted(g) for g in by_target.values() if len(g) > 1)
    assert groups == sorted(sorted(g) for g in SHARED), groups

    # Playlists: 23 actions on 21 files, each file shipped.
    playlist_actions = {n.name: n.target for _, _, n, _, _ in rows
                        if n.act and n.act.startswith("/re_/")}
    assert len(playlist_actions) == 23
    files = {t[len("/re_/"):-len(".asx")] for t in playlist_actions.values()}
    assert files == set(PLAYLISTS) and len(files) == 21

    # Help commands sit in the help menu only.
    helps = {n.name for _, top, n, _, _ in rows if n.act == "help"}
    assert helps == HELP_ENTRIES
    assert all(top == "helpmovie" for _, top, n, _, _ in rows
               if n.name in HELP_ENTRIES)

    # Episodes 第N集 of a series end their last path segment's stem with the
    # two-digit episode number.
    for _, top, n, _, _ in rows:
        m = re.fullmatch(r"第(\d+)集", n.caption)
        if top == "lianxuform30" and m and n.name in addrs:
            stem = addrs[n.name].last_segment.rsplit(".", 1)[0]
            assert stem.endswith("%02d" % int(m.group(1))), n.name

    for _, href in PLAYLISTS.values():
        a = Address(href)
        assert a.scheme == "mms" and reserved_host(a.host)
    return addrs


# --------------------------------------------------------------------------
# Search aids: pinyin readings and the names users know a channel by

# What users type for a channel that no caption spells: China Central
# Television's channels go by their Latin call letters.
ALIASES = {
    "mianfeitv11": "CCTV",
    "mianfeitv1101": "CCTV1",
    "mianfeitv1105": "CCTV5",
    "mianfeitv1106": "CCTV6",
    "mianfeitv1108": "CCTV新闻",
}

HAN_RE = re.compile(r"[\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff]+")
# Syllables are separated by anything that is neither Han nor a Latin letter
# or digit; a run of Latin letters and digits reads as one syllable.
READING_RE = re.compile(r"[\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff]+|[A-Za-z0-9]+")
HAN_LATIN = icu.Transliterator.createInstance("Han-Latin; Latin-ASCII")
# ICU reads a character alone; these words of the catalog take another of
# their characters' readings.
WORD_READINGS = {
    "地址": "di zhi", "地铁": "di tie", "音乐": "yin yue",
    "英雄传": "ying xiong zhuan", "重返": "chong fan", "花都": "hua du",
    "角色": "jue se", "调整": "tiao zheng",
}


def reading(caption):
    """The caption's pinyin as lowercase syllables, or None without Han
    characters. Each Han character reads as exactly one syllable."""
    if not HAN_RE.search(caption):
        return None
    syllables = []
    for run in READING_RE.findall(caption):
        if HAN_RE.fullmatch(run):
            # A run at once, so ICU may pick a reading by context.
            read = HAN_LATIN.transliterate(run).lower().split()
            if len(read) != len(run):
                read = [HAN_LATIN.transliterate(c).lower() for c in run]
            assert all(re.fullmatch(r"[a-z]+", r) for r in read), (caption, read)
            for word, words_reading in WORD_READINGS.items():
                at = run.find(word)
                while at >= 0:
                    read[at:at + len(word)] = words_reading.split()
                    at = run.find(word, at + len(word))
            syllables += read
        else:
            syllables.append(run.lower())
    return syllables


def check_search_aids(carriers):
    by_name = {n.name: n for _, _, n, _, _ in walk(carriers)}
    assert set(ALIASES) <= set(by_name), set(ALIASES) - set(by_name)
    assert reading("《功夫》") == ["gong", "fu"], reading("《功夫》")
    assert reading("精武门(20集)") == ["jing", "wu", "men", "20", "ji"]
    assert reading("电视台:CNN新闻台") == [
        "dian", "shi", "tai", "cnn", "xin", "wen", "tai"]
    assert reading("ChannelV") is None
    assert reading("地址二") == ["di", "zhi", "er"]


# --------------------------------------------------------------------------
# Output

def entry_json(node, indent):
    pad = "  " * indent
    fields = ['"name": %s' % json.dumps(node.name),
              '"caption": %s' % json.dumps(node.caption, ensure_ascii=False)]
    if node.hidden:
        fields.append('"hidden": true')
    syllables = reading(node.caption)
    if syllables:
        fields.append('"pinyin": %s' % json.dumps(" ".join(syllables)))
    if node.name in ALIASES:
        fields.append('"alias": %s'
                      % json.dumps(ALIASES[node.name], ensure_ascii=False))
    if node.act == "help":
        fields.append('"help": true')
    elif node.act is not None and node.act.startswith("/re_/"):
        fields.append('"playlist": %s' % json.dumps(node.target))
    elif node.act is not None:
        fields.append('"stream": %s'
                      % json.dumps(node.target, ensure_ascii=False))
    head = pad + "{" + ", ".join(fields)
    if not node.children:
        return head + "}"
    kids = ",\n".join(entry_json(c, indent + 1) for c in node.children)
    return head + ', "children": [\n' + kids + "\n" + pad + "]}"


def catalog_json(carriers):
    parts = []
    for name, menus in carriers:
        body = ",\n".join(entry_json(m, 3) for m in menus)
        parts.append('    {"name": %s, "menus": [\n%s\n    ]}'
                     % (json.dumps(name), body))
    return '{\n  "carriers": [\n' + ",\n".join(parts) + "\n  ]\n}\n"


def outputs(carriers):
    out = {CATALOG_PATH: catalog_json(carriers)}
    for stem, (title, href) in PLAYLISTS.items():
        out[os.path.join(PLAYLIST_DIR, stem + ".asx")] = asx_text(title, href)
    return out


def main(argv):
    carriers = build_tree()
    resolve(carriers)
    check(carriers)
    check_search_aids(carriers)
    out = outputs(carriers)
    # The written JSON must read back to the same tree.
    def flat(entries):
        for e in entries:
            yield (e["name"], e["caption"], e.get("hidden", False),
                   e.get("stream") or e.get("playlist") or e.get("help"))
            yield from flat(e.get("children", []))
    back = [row for c in json.loads(out[CATALOG_PATH])["carriers"]
            for row in flat(c["menus"])]
    assert back == [(n.name, n.caption, n.hidden,
                     True if n.act == "help" else n.target)
                    for _, _, n, _, _ in walk(carriers)]
    if "--check" in argv:
        stale = []
        for path, text in out.items():
            try:
                with open(path, encoding="utf-8", newline="") as f:
                    if f.read() != text:
                        stale.append(path)
            except FileNotFoundError:
                stale.append(path)
        for path in stale:
            print("out of date: " + os.path.relpath(path, ROOT))
        return 1 if stale else 0
    for path, text in out.items():
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    print("wrote %s and %d playlists"
          % (os.path.relpath(CATALOG_PATH, ROOT), len(PLAYLISTS)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
